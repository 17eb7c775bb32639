#pragma once

#include <QString>
#include <QVariantMap>

class TKxFormatText;

// Loads a stored interchange layout (one ALLEDILAYOUT row) into the
// fixed-width engine: the row's definition is set and applied, so that the
// engine's records are ready to read or write files.
class TEdiLayoutLoadHandle final {
public:
    TEdiLayoutLoadHandle() = delete;

    // `sql` selects the row (with its column EDILAYOUT); its values travel in
    // `params`. No row: "-O Layout não foi encontrado.".
    static void Carrega(TKxFormatText& layout, const QString& sql, const QVariantMap& params = {});
};
