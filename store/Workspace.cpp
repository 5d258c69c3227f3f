/*
 * Owns the system model and the customer tables built over it; the tables ask this workspace for
 * their data folder on each open, so they follow dataDir as it changes.
 */
#include "store/Workspace.h"

#include <QFile>

class Workspace::OwnTables : public CustomerTables {
public:
    OwnTables(const Workspace& owner, SystemModel& model) : CustomerTables(model), owner_(owner) {}
    std::string TableDataDir() const override { return owner_.TablesDataDir(); }

private:
    const Workspace& owner_;
};

// Members start in declaration order, so the model exists before the tables are built over it, and
// the public references bind last to the owned objects.
Workspace::Workspace()
    : ownModel_(new SystemModel), ownTables_(std::make_unique<OwnTables>(*this, *ownModel_)), model(*ownModel_),
      tables(*ownTables_)
{
}

Workspace::~Workspace() = default;

std::string Workspace::TablesDataDir() const { return QFile::encodeName(dataDir).toStdString(); }
