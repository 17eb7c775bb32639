/*
 * Stores variants in a list. Indexed access throws on a bad index, while IndexOf and Remove find
 * values by their text.
 */
#include "grvalues.h"

#include "kxexception.h"

TGRValues::TGRValues(TGRObject* boss)
    : TGRObject(boss)
{
}

int TGRValues::Add(const QVariant& value)
{
    m_values.append(value);
    return m_values.size() - 1;
}

QVariant TGRValues::GetValue(int index) const
{
    CheckIndex(index);
    return m_values.at(index);
}

void TGRValues::SetValue(int index, const QVariant& value)
{
    CheckIndex(index);
    m_values[index] = value;
}

int TGRValues::IndexOf(const QVariant& value) const
{
    const QString text = value.toString();
    for (int i = m_values.size() - 1; i >= 0; --i) {
        // Compares by toString, so the integer 5 and the text "5" match.
        if (m_values.at(i).toString() == text)
            return i;
    }
    return -1;
}

void TGRValues::Delete(int index)
{
    CheckIndex(index);
    // The last value moves into the hole: deleting index 1 of [a,b,c] leaves [a,c]. Deleting the
    // last index first copies it onto itself.
    m_values[index] = m_values.last();
    m_values.removeLast();
}

void TGRValues::Remove(const QVariant& value)
{
    const int i = IndexOf(value);
    if (i >= 0)
        Delete(i);
}

void TGRValues::AddStrings(const QStringList& texts)
{
    for (const QString& text : texts)
        m_values.append(text);
}

void TGRValues::CheckIndex(int index) const
{
    if (index < 0 || index >= m_values.size())
        throw EKxError(QStringLiteral("Índice de lista fora dos limites (%1).").arg(index));
}
