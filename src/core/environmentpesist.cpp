/*
 * Keeps one user's settings for one form in a property tree held by a TGRXMLReader that this
 * object owns as a QObject child, loaded and saved through TConfig under one text key. The
 * constructor computes the key and loads at once. SetValue writes into the tree. GetValue raises
 * on a missing name, while ReadValue returns null both for that and for a stored value that fails
 * to convert.
 */
#include "environmentpesist.h"

#include "config.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "kxexception.h"

std::function<qint64()> TEnvironmentPesist::UserKeySource;

TEnvironmentPesist::TEnvironmentPesist(QObject* owner)
    : QObject(owner), m_reader(new TGRXMLReader(this))
{
    m_reader->SetCreateOnSeek(true);
    // With no source installed the user key is 0, so a form named frmX gets the key
    // U0000000000_FFRMX.
    const qint64 userKey = UserKeySource ? UserKeySource() : 0;
    // A null owner gives an empty form name, so the key ends in "_F".
    m_key = MakeKey(userKey, owner ? owner->objectName() : QString());
    Load();
}

TEnvironmentPesist::~TEnvironmentPesist() = default;

QString TEnvironmentPesist::MakeKey(qint64 userKey, const QString& formName)
{
    // Keys of ten digits or more go in as they are.
    return (QLatin1Char('U') + QStringLiteral("%1").arg(userKey, 10, 10, QLatin1Char('0'))
            + QLatin1String("_F") + formName).toUpper();
}

void TEnvironmentPesist::Load()
{
    TConfig::LoadSettings(m_key, m_reader);
    // Set only after LoadSettings returns, so a load that throws leaves Loaded false.
    m_loaded = true;
}

void TEnvironmentPesist::Save()
{
    TConfig::SaveSettings(m_key, m_reader);
}

void TEnvironmentPesist::SetValue(const QString& name, const QString& typeName, const QVariant& value)
{
    m_reader->ForceProp(name)->SetTypedValue(typeName, value);
}

QVariant TEnvironmentPesist::GetValue(const QString& name) const
{
    const TGRXMLProp* prop = m_reader->FindProp(name);
    if (!prop)
        throw EKxError(TConfig::MissingParameterMessage(name));
    return prop->GetValue();
}

bool TEnvironmentPesist::HasValue(const QString& name) const
{
    return m_reader->FindProp(name) != nullptr;
}

QVariant TEnvironmentPesist::ReadValue(const QString& name) const
{
    // The try covers both the look-up and the conversion, but only EKxError is caught; other
    // exceptions still propagate.
    try {
        const TGRXMLProp* prop = m_reader->FindProp(name);
        return prop ? prop->GetValue() : QVariant();
    } catch (const EKxError&) {
        // A stored text that no longer converts reads as absent here.
        return QVariant();
    }
}
