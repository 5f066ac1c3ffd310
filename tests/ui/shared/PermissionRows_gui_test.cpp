#include "ui/shared/PermissionRows.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace nolvea;

namespace {

// Every screen looks a permission up by its kind: each kind has its own row, found under it,
// with a symbol, a name and a purpose of its own.
TEST(PermissionRows, EachKindHasOneFullRowFoundUnderIt) {
    const auto kinds = allCases<PermissionKind>();
    ASSERT_EQ(PermissionRows::all().size(), kinds.size());
    QSet<QString> symbols, names, purposes;
    for (PermissionKind kind : kinds) {
        SCOPED_TRACE(rawValue(kind).toStdString());
        const PermissionRow& row = PermissionRows::of(kind);
        EXPECT_EQ(*row.kind, kind);
        EXPECT_FALSE(row.symbol->isEmpty());
        EXPECT_FALSE(row.name->isEmpty());
        EXPECT_FALSE(row.purpose->isEmpty());
        symbols << row.symbol;
        names << row.name;
        purposes << row.purpose;
    }
    EXPECT_EQ(symbols.size(), qsizetype(kinds.size()));
    EXPECT_EQ(names.size(), qsizetype(kinds.size()));
    EXPECT_EQ(purposes.size(), qsizetype(kinds.size()));
}

// A row written without its purpose does not compile.
template <typename Row>
concept WrittenWithoutPurpose = requires {
    Row{.kind = PermissionKind::microphone, .symbol = QString(), .name = QString()};
};
static_assert(!WrittenWithoutPurpose<PermissionRow>);

} // namespace
