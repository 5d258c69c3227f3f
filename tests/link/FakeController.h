#pragma once
// A controller with nodes behind it, in memory, for the worker's tests.
#include "link/MemoryLink.h"

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

// Answers every command the way a controller with nodes behind it would: scripted replies
// first, then acknowledgements for writes and zeros for memory reads. Silent nodes say nothing.
struct FakeController {
    explicit FakeController(MemoryLink& l) : link(l)
    {
        link.onWrite = [this](const std::string& bytes) { Answer(bytes); };
    }

    void Answer(const std::string& bytes)
    {
        sent.push_back(bytes);
        if (bytes == "ZZ\r" || bytes.empty() || bytes[0] == '\t')
            return;
        if (bytes.rfind("R11,", 0) == 0 || bytes.rfind("R27,", 0) == 0 || bytes.rfind("R10,", 0) == 0 ||
            bytes.rfind("R26,", 0) == 0)
            lastNode = std::atoi(bytes.c_str() + 4);
        if (silent.count(lastNode))
            return;
        const std::string cmd = bytes.substr(0, bytes.size() - 1);
        auto it = replies.find(cmd);
        if (it != replies.end()) {
            link.Reply(it->second + "!", 5, 1);
        } else if (cmd == "R15") {
            link.Reply(status + "!", 5, 1);
        } else if (bytes[0] == 'H' || cmd.rfind("R27,", 0) == 0 || cmd.rfind("R26,", 0) == 0) {
            link.Reply("!", 5);
        } else if (cmd.rfind("R11,", 0) == 0) {
            int count = std::atoi(cmd.substr(cmd.rfind(',') + 1).c_str());
            link.Reply(std::string(size_t(2 * count), '0') + "!", 5, 1);
        }
    }

    // The commands sent, without the data lines and resyncs.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> out;
        for (const auto& s : sent)
            if (s != "ZZ\r" && s[0] != 'H')
                out.push_back(s);
        return out;
    }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& s : sent)
            n += s.rfind(prefix, 0) == 0;
        return n;
    }

    MemoryLink& link;
    std::vector<std::string> sent;
    std::map<std::string, std::string> replies;
    std::set<int> silent;
    int lastNode = -1;
    std::string status = std::string(48, '0');
};
