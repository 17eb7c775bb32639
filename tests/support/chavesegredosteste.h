#pragma once

#include "cofresegredos.h"

#include <QTemporaryDir>

// The installation's key of secrets in a folder of the test's own while it
// lives: no test reads or makes the key of the user's configuration folder,
// and tests running side by side never share one. One made inside another's
// life (another installation's key) gives the outer one back when it ends.
class TChaveSegredosTeste final {
public:
    TChaveSegredosTeste() : m_anterior(TCofreSegredos::SetArquivoChave(Arquivo())) {}
    ~TChaveSegredosTeste() { TCofreSegredos::SetArquivoChave(m_anterior); }
    TChaveSegredosTeste(const TChaveSegredosTeste&) = delete;
    TChaveSegredosTeste& operator=(const TChaveSegredosTeste&) = delete;

    QString Pasta() const { return m_pasta.path(); }
    QString Arquivo() const { return m_pasta.filePath(QStringLiteral("kova.chave")); }

private:
    QTemporaryDir m_pasta;
    QString m_anterior;
};
