#pragma once

#include <QString>

// The mesh file buttons of the financial mesh screen: the screen asks for the
// file; these open the queries, run the handle and confirm.
class TMalhaContabilFacade final {
public:
    static void SalvarMalha(const QString& fileName);
    static void AbrirMalha(const QString& fileName);
};
