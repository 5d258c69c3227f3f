/*
 * Gives each test its own fresh directory for the current customer's tables. The tables are tied
 * to a model whose active systems point at its stored systems, and to a fixed clock. Tests write a
 * table file from records with WriteTable, let the tables load or save it, then read the file back
 * record by record with ReadTable.
 */
#pragma once
// The current customer's tables on a data directory of their own, with helpers that write and
// read a table file record by record.
#include "store/CustomerTables.h"
#include "tests/store/TableBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class TablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep separate runs and tests from sharing one
        // directory.
        dir = std::filesystem::temp_directory_path() /
              ("corvane_tables_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        model = std::make_unique<SystemModel>();
        model->activeSystems = model->systems;
        tables = std::make_unique<CustomerTables>(*model);
        tables->RegisterTables();
        tables->SetDataDir(dir.string());
        // A fixed time, so a stamped setup change can be compared exactly.
        tables->currentTime = [] { return 46000.5; };
    }
    void TearDown() override
    {
        tables.reset();
        std::filesystem::remove_all(dir);
    }

    template <class R>
    void WriteTable(const std::string& name, const std::vector<R>& records)
    {
        std::ofstream(dir / name, std::ios::binary) << EncodeTable(records);
    }
    template <class R>
    std::vector<R> ReadTable(const std::string& name)
    {
        return ReadTableFile<R>(dir / name);
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(dir / name); }

    static BrandRecord Brand(int32_t id, const char* name = "")
    {
        BrandRecord b;
        b.id = id;
        SetRecordText(b.name, name);
        return b;
    }

    std::filesystem::path dir;
    std::unique_ptr<SystemModel> model;
    std::unique_ptr<CustomerTables> tables;
};
