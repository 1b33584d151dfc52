// The statements a level's tables and sub-levels are written with.
#include "dimmod/md_script_emit.h"

#include <gtest/gtest.h>

#include "dimmod/md_sales_universe_test_util.h"

namespace kuv::MDModel {
namespace {

}  // namespace
}  // namespace kuv::MDModel
