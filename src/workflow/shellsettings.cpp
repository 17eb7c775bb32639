/*
 * Reads settings through the replaceable Source hook, falling back to a default when no value
 * comes back.
 */
#include "shellsettings.h"

std::function<QString(const QString& key)> TShellSettings::Source;

const QString TShellSettings::ChaveSenhaPadrao = QStringLiteral("SenhaPadrao");
const QString TShellSettings::ChaveSenhaAdministrador = QStringLiteral("SenhaAdministrador");

namespace shellsettings {

QString Value(const QString& key, const QString& fallback)
{
    // An unset Source and an empty answer are treated alike, so an empty stored value never
    // overrides the fallback.
    const QString value = TShellSettings::Source ? TShellSettings::Source(key) : QString();
    return value.isEmpty() ? fallback : value;
}

}  // namespace shellsettings

QString TShellSettings::SenhaPadrao()
{
    return shellsettings::Value(ChaveSenhaPadrao, QStringLiteral("quetzo"));
}

QString TShellSettings::SenhaAdministrador()
{
    // No fallback: an empty result means the setting was never configured.
    return shellsettings::Value(ChaveSenhaAdministrador, QString());
}
