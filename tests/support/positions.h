#pragma once

#include <QLatin1String>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstddef>

// One named column position of a business object, as other areas read it.
struct TPosition {
    int Index;
    const char* Name;
};

// The object has exactly these columns, each at its position and in order
// (1, 2, 3 ...), and every one exists in its table: an empty load by a key
// that matches nothing still gives every field.
template <class T, std::size_t N>
void ExpectPositions(const TPosition (&positions)[N], const QVariant& noKey = -1)
{
    T object;
    SCOPED_TRACE(object.ClassName().toStdString());
    ASSERT_EQ(object.ColumnCount(), static_cast<int>(N));
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(positions[i].Index, static_cast<int>(i + 1)) << positions[i].Name;
        EXPECT_EQ(object.getFieldName(positions[i].Index), QLatin1String(positions[i].Name)) << positions[i].Index;
    }
    object.LoadByPk(noKey);
    for (int i = 1; i <= object.ColumnCount(); ++i)
        EXPECT_NO_THROW(object.FieldOf(i)) << object.getFieldName(i).toStdString();
}
