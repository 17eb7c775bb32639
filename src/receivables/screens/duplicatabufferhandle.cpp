#include "duplicatabufferhandle.h"

#include "duplicatasdao.h"
#include "selecionaimpressaonota.h"
#include "xmllayoutprinterhandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxsql.h"
#include "sqlcomando.h"

TDuplicataBufferHandle::TDuplicataBufferHandle() : m_duplicatas(std::make_unique<TKxDataSet>()) {}

TDuplicataBufferHandle::~TDuplicataBufferHandle() = default;

void TDuplicataBufferHandle::Pesquisa(int empresa, const QString& notaInicial, const QString& notaFinal,
                                      const QDate& emissaoInicial, const QDate& emissaoFinal)
{
    m_duplicatas->Close();
    const auto data = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    const TSqlComando sql =
        TDuplicatasDAO::SqlDuplicatas(empresa, notaInicial, notaFinal, data(emissaoInicial), data(emissaoFinal));
    sql.AplicaEm(m_duplicatas.get());
    m_duplicatas->Open();
    m_duplicatas->SetIndexFieldNames(QStringLiteral("EMISSAO"));
    m_duplicatas->First();
    m_notaInicial = notaInicial;
    m_notaFinal = notaFinal;
}

QString TDuplicataBufferHandle::SqlNotas()
{
    return TDuplicatasDAO::SqlNotasComDuplicata().Sql;
}

void TDuplicataBufferHandle::Imprime(const QStringList& chaves, int empresa)
{
    TKxConnection* c = GetDefaultConnection();
    const auto preferencia = kxsql::Select(
        c, QStringLiteral("SELECT FK_FINPREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = :EMPRESA"),
        {{QStringLiteral("EMPRESA"), empresa}});
    QString chaveLayout;
    if (!preferencia.isEmpty() && !preferencia[0][0].isNull()) {
        const TSqlComando sql = TDuplicatasDAO::SqlLayoutDuplicata(preferencia[0][0].toInt());
        const auto linhas = kxsql::Select(c, sql.Sql, sql.Params);
        if (!linhas.isEmpty())
            chaveLayout = kxsql::Text(linhas[0][0]).trimmed();
    }
    QString nomeLayout;
    if (!chaveLayout.isEmpty()) {
        const TSqlComando sql = TDuplicatasDAO::SqlNomeLayout(chaveLayout);
        const auto linhas = kxsql::Select(c, sql.Sql, sql.Params);
        if (!linhas.isEmpty())
            nomeLayout = kxsql::Text(linhas[0][0]).trimmed();
    }

    TSelecaoImpressaoNota selecao;
    selecao.LayoutName = nomeLayout;
    selecao.GroupName = QStringLiteral("DUPLICATA");
    selecao.IssueDate = c->DATE();
    selecao.LayoutKey = chaveLayout;
    if (!SelecionaImpressaoNota(selecao))
        throw EKxError(QStringLiteral("-Impressão Cancelada"));

    TLayoutPrinterSettings impressora;
    impressora.PrinterName = selecao.PrinterName;
    impressora.PrinterKind = selecao.PrinterKind;
    impressora.PrinterIndex = selecao.PrinterIndex;
    for (const QString& chave : chaves)
        TXMLLayoutPrinterHandle::Imprime(selecao.LayoutKey, QVariantList{chave}, {}, impressora, false);
}
