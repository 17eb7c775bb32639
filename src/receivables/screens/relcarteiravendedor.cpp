#include "relcarteiravendedor.h"

#include "clifordao.h"
#include "config.h"
#include "crecdao.h"
#include "htmlhandle.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxsysutils.h"

#include <QDir>

#include <memory>

namespace relcarteiravendedor {

void Campo(TKxDataSet* ds, const char* nome, const QString& rotulo, const QString& formato = QString())
{
    TKxField* campo = ds->FindField(QString::fromLatin1(nome));
    if (!campo)
        return;
    campo->DisplayLabel = rotulo;
    if (!formato.isEmpty())
        campo->DisplayFormat = formato;
}

}  // namespace relcarteiravendedor

QString RelCarteiraVendedor(const QString& vendedores, const QString& empresas, TKxClientDataSet* dadosEmpresas,
                            const QDate& dataIni, const QDate& dataFim)
{
    using relcarteiravendedor::Campo;
    std::unique_ptr<TKxDataSet> dados =
        TCRecDAO::SqlCarteiraVendedor(vendedores, empresas, dataIni, dataFim).CriaQuery();
    dados->Open();
    for (const char* oculto : {"PK_CLIFOR", "VENDEDOR", "DTLIQUIDACAO"})
        if (TKxField* campo = dados->FindField(QString::fromLatin1(oculto)))
            campo->Visible = false;
    Campo(dados.get(), "DTEMISSAO", QString::fromUtf8("EMISSÃO"));
    Campo(dados.get(), "NUMDOCTO", QString::fromUtf8("Nº DUPLICATA"));
    Campo(dados.get(), "CLIENTE", QStringLiteral("NOME DO CLIENTE"));
    Campo(dados.get(), "DTVENCIMENTO", QStringLiteral("VENCIMENTO"));
    Campo(dados.get(), "VLRRECEBER", QStringLiteral("VL RECEBER"), QStringLiteral("R$: 0,.00"));
    Campo(dados.get(), "VLRRECEBIDO", QStringLiteral("VL RECEBIDO"), QStringLiteral("R$: 0,.00"));

    THtmlHandle html;
    // Companies are matched by key, so company 1 is not taken for 10 or 21.
    const QList<qint64> chaves = TCliForDAO::ListaDeChaves(empresas, QStringLiteral("Lista de empresas"));
    bool primeira = true;
    if (dadosEmpresas && dadosEmpresas->Active()) {
        for (dadosEmpresas->First(); !dadosEmpresas->Eof(); dadosEmpresas->Next()) {
            if (!chaves.contains(dadosEmpresas->FieldByName(QStringLiteral("CODIGO"))->AsLargeInt()))
                continue;
            html.AddHeaderLine((primeira ? QStringLiteral("Empresa: ") : QString(9, QLatin1Char(' '))) +
                               dadosEmpresas->FieldByName(QStringLiteral("NOME"))->AsString());
            primeira = false;
        }
    }
    html.AddHeaderLine(QString::fromUtf8("Emissão: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    html.AddHeaderLine(QStringLiteral("Periodo de: ") + dataIni.toString(QStringLiteral("dd/MM/yyyy")) +
                       QString::fromUtf8(" até ") + dataFim.toString(QStringLiteral("dd/MM/yyyy")));
    html.AddGroup({QStringLiteral("PK_CLIFOR")}, QStringLiteral("Vendedor"), {QStringLiteral("VENDEDOR")},
                  {QStringLiteral("VLRRECEBER"), QStringLiteral("VLRRECEBIDO")});
    html.BuildReport(dados.get(), QString::fromUtf8("Relatório de Carteira Realizada de Pedidos por Vendedor"));

    QString pasta = GetConfigGeral()->GetValue(QStringLiteral("DiretorioTemporarioPadrao")).toString().trimmed();
    if (pasta.isEmpty())
        pasta = KxPastaSessao();
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("RelTituloReceberConsultor.html"));
    html.SaveToFile(arquivo);
    return arquivo;
}
