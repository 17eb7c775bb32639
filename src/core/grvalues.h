#pragma once

#include "grobject.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

// A plain array of variants. Delete keeps no order: the last value moves into
// the hole.
class TGRValues : public TGRObject {
public:
    explicit TGRValues(TGRObject* boss = nullptr);

    int Add(const QVariant& value);
    QVariant GetValue(int index) const;
    void SetValue(int index, const QVariant& value);
    int Count() const { return m_values.size(); }
    void Clear() { m_values.clear(); }
    const QVariantList& Values() const { return m_values; }
    // The last index whose value reads as the same text; -1 when none.
    int IndexOf(const QVariant& value) const;
    void Delete(int index);
    void Remove(const QVariant& value);
    void AddStrings(const QStringList& texts);

private:
    void CheckIndex(int index) const;

    QVariantList m_values;
};
