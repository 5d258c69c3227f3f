#pragma once
// A table store of a test's own, with a model of its own, for tests that read or write stored
// files of their own layout (report configurations, reading setups) without a customer loaded.
#include "store/TableStore.h"

#include <memory>

struct OwnStore {
    std::unique_ptr<SystemModel> model = std::make_unique<SystemModel>();
    TableStore store{*model};
};
