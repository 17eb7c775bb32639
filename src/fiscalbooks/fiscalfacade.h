#pragma once

#include <QString>

class TFiscalHandle;

// The door other screens use to release notes to the outside fiscal program.
class TFiscalFacade final {
public:
    TFiscalFacade() = delete;

    static bool GeraArquivo(TFiscalHandle& handle, const QString& arquivo, const QString& notas,
                            const QString& serie, bool todas, bool saida, bool entrada);
};
