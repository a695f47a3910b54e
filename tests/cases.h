// Tables of named cases: each row's name names its test and prints in its
// messages. Bring both into a suite's namespace with using-declarations.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace lanepick_test {

template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

template <class Case>
    requires requires(const Case &c)
    {
        c.name;
    }
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

} // namespace lanepick_test
