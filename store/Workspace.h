#pragma once
// The data every page of the main window works on: the system model, the customer's tables and
// the program's folders and settings. The window owns one and lends it to its pages; no page owns
// it. It needs no window, so that the pages' rules can be checked without one.
#include "store/CustomerTables.h"
#include "store/SystemModel.h"

#include <QString>
#include <memory>
#include <string>

class Workspace {
public:
    // A zeroed model and tables over it, whose files lie under dataDir.
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

private:
    class OwnTables;
    std::unique_ptr<SystemModel> ownModel_;
    std::unique_ptr<CustomerTables> ownTables_;

public:
    SystemModel& model;
    CustomerTables& tables;

    QString exeDir;          // ends with '/'
    QString exeBaseName = "corvane"; // the executable's name without its extension
    QString defaultDataDir;  // exeDir + "data"
    QString customersDir;    // exeDir + "customers"
    QString dataDir;         // the current customer's data directory
    QString versionText;
    QString buildText;
    QString tasksFolder;
    QString dataDirOfSettings; // set while the run works in a job's data folder
    float screenScale = 1.0f;

    // The program's own ini file, kept in UTF-8: the executable's path with ".ini".
    QString iniFileName() const { return exeDir + exeBaseName + ".ini"; }
    QString settingsFileName() const { return dataDir + "/settings.ini"; }
    // dataDir as the table store opens it: read at each open, so that a customer change needs
    // nothing else.
    std::string TablesDataDir() const;
};
