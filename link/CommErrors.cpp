/*
 * Builds the one-line error text for a failed step from its code, 0-based node, result and, for
 * code 50, the button and write kind. Most codes are looked up in a phrase table. The node is
 * added only where the entry asks for it, and the result is always appended in parentheses.
 */
#include "link/CommErrors.h"

namespace {
// The action phrase of each code; a system-wide step names no node.
struct CodeText {
    int32_t code;
    const char* phrase;
    bool namesNode;
};

// Codes absent from the table, such as 0, give an empty message. Paired codes such as 18 and 19
// share a phrase. The all-nodes code still names a node: the one being written when the walk
// failed.
constexpr CodeText kTexts[] = {
    {4, "Failed while trying to switch systems", false},
    {5, "Failed to read system status", false},
    {6, "Failed to read POP status", false},
    {7, "Failed to read POD status", false},
    {11, "Failed to read valve connects", true},
    {13, "Failed to read pour times", true},
    {15, "Failed to read tallies", true},
    {17, "Failed to read PLUs", true},
    {18, "Failed to set POD lock", true},
    {19, "Failed to set POD lock", true},
    {20, "Failed to set POP lock", true},
    {21, "Failed to set POP lock", true},
    {22, "Failed to set ECR", true},
    {23, "Failed to set ECR", true},
    {24, "Failed to set purge", true},
    {25, "Failed to set purge", true},
    {26, "Failed to button or pump max", true},
    {27, "Failed to set first NULL pump", true},
    {28, "Failed to pump delay", true},
    {29, "Failed to clear LAN errors", true},
    {30, "Failed to clear LAN errors", true},
    {31, "Failed to clear POD lock", true},
    {32, "Failed to clear POD lock", true},
    {33, "Failed to clear POP lock", true},
    {34, "Failed to clear POP lock", true},
    {35, "Failed to clear ECR", true},
    {36, "Failed to clear ECR", true},
    {37, "Failed to clear purge", true},
    {38, "Failed to clear purge", true},
    {40, "Failed while writing valve connects", true},
    {42, "Failed while writing PLUs", true},
    {44, "Failed while writing pour times", true},
    {45, "Failed while clearing tallies", true},
    {46, "Failed while clearing tallies", true},
    {48, "Failed while clearing memory", true},
};
} // namespace

QString CommErrorMessage(CommErrorCode code, int nodeIndex, int32_t result, int button, SingleWriteKind kind)
{
    const QString tail = QString(". (%1)").arg(result);
    const QString node = QString::number(nodeIndex + 1);
    // Code 50 never reaches the table. For example, kind pourTime, nodeIndex 0, button 12 and
    // result 5 give "Error: Failed while writing pour time for node #1, button #12. (5)".
    if (code == commErrorSingleWrite) {
        const char* what = "valve connection";
        switch (kind) {
        case SingleWriteKind::valveConnection: what = "valve connection"; break;
        case SingleWriteKind::pourTime: what = "pour time"; break;
        case SingleWriteKind::plu: what = "PLU"; break;
        // A PLU offset write names no button, so its text leaves the button out.
        case SingleWriteKind::pluOffset:
            return "Error: Failed while writing PLU offset for node #" + node + tail;
        }
        return QString("Error: Failed while writing %1 for node #").arg(what) + node + ", button #" +
               QString::number(button) + tail;
    }
    // The first entry with the code wins. For example, code 17, nodeIndex 2 and result 4 give
    // "Error: Failed to read PLUs for node #3. (4)". Code 5 gives the same form without the node
    // part.
    for (const CodeText& t : kTexts) {
        if (t.code != code)
            continue;
        QString text = QString("Error: ") + t.phrase;
        if (t.namesNode)
            text += " for node #" + node;
        return text + tail;
    }
    return QString();
}

QString CommErrorCodeText(int32_t code) { return "Error Code: " + QString::number(code); }
