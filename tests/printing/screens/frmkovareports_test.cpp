// Stored report names through the report generator and the host: a name the
// host builds needs no file, an unknown ".kr" name is refused by that name,
// and a run leaves no host behind.
#include "frmkovareports.h"

#include "geradorrelatorio.h"
#include "kovareports.h"
#include "kxexception.h"
#include "printingscreens.h"

#include <gtest/gtest.h>

namespace {

TEST(FrmKovaReportsTest, StoredNamesResolveThroughTheHost)
{
    RegisterPrintingScreens();
    int mostrados = 0;
    QVariant chave;
    TKovaReports::Registra(QStringLiteral("Pedido"), [&](TKovaReports& host) {
        chave = host.Variable(QStringLiteral("PK"));
        return TRelatorioDocumento();
    });
    const auto preview = TKovaReports::PreviewHook;
    TKovaReports::PreviewHook = [&](const TRelatorioDocumento&, const QString&) { ++mostrados; };

    const QString registrado = TGeradorRelatorio::ResolveModelo(QStringLiteral("C:\\Rel\\PEDIDO.sr"));
    EXPECT_EQ(registrado, QStringLiteral("C:\\Rel\\PEDIDO.sr"));
    TGeradorRelatorio::Hooks.ExibeModelo(registrado, QStringLiteral("77"));
    EXPECT_EQ(mostrados, 1);
    EXPECT_EQ(chave.toString(), QStringLiteral("77"));

    // A layout of the report pack that this installation does not build.
    const QString ausente = TGeradorRelatorio::ResolveModelo(QStringLiteral("C:\\Rel\\Etiqueta.kr"));
    try {
        TGeradorRelatorio::Hooks.ExibeModelo(ausente, QStringLiteral("1"));
        FAIL();
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-Relatório C:\\Rel\\Etiqueta.kr não disponível nesta instalação."));
    }
    EXPECT_EQ(mostrados, 1);
    // Any other file keeps the folder rule.
    EXPECT_THROW(TGeradorRelatorio::ResolveModelo(QStringLiteral("C:\\Rel\\consulta.txt")), EKxError);
    TKovaReports::PreviewHook = preview;
}

}  // namespace
