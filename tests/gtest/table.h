#pragma once
// The rows of a test table named by their names.
#include <string>

#include <gtest/gtest.h>

// The name of a table's row, for GoogleTest's listing; each file gives
// GoogleTest a PrintTo for its rows, which names them in failures too.
namespace table {

template <typename Row>
std::string name_of(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

}  // namespace table
