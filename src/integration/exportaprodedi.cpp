/*
 * Exports each product of a code range with its stock picture at a base date. AbreProdutos
 * replaces the owned product query, and Exporta calls it again on each run. For each row Exporta
 * reads the place's balance and the company's average cost and multiplies them. In layout mode it
 * fills the tags of record "0" and writes the record to a file created before the loop, which is
 * discarded if any exception is thrown. Otherwise the comma-separated lines are held in memory and
 * written at the end through QSaveFile.
 */
#include "exportaprodedi.h"

#include "edilayoutloadhandle.h"
#include "empresa.h"
#include "estoque.h"
#include "kxcolformat.h"
#include "kxcolformatlist.h"
#include "kxconnection.h"
#include "kxcp1252.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "produtodao.h"
#include "runtimesession.h"
#include "session.h"

#include <QFileInfo>
#include <QSaveFile>

TExportaProdEdi::TExportaProdEdi() = default;
TExportaProdEdi::~TExportaProdEdi() = default;

TKxDataSet* TExportaProdEdi::AbreProdutos()
{
    // Assigning the new query deletes the previous one, so a pointer returned by an earlier call
    // is no longer valid.
    m_produtos = TProdutoDAO::SqlExportacaoProdutos(ProdutoInicial.trimmed(), ProdutoFinal.trimmed()).CriaQuery();
    m_produtos->Open();
    return m_produtos.get();
}

QString TExportaProdEdi::FormataValor(const TKxDecimal& valor)
{
    return valor.Rescaled(2).ToString();
}

QString TExportaProdEdi::ClassificacaoMascarada(const QString& classificacao)
{
    QString texto = classificacao;
    // The positions are clamped to the text's length so insert never goes past the end, and a
    // shorter code still gets both points.
    texto.insert(std::min<qsizetype>(4, texto.size()), u'.');
    texto.insert(std::min<qsizetype>(7, texto.size()), u'.');
    return texto.trimmed();
}

QString TExportaProdEdi::PosseProduto(int local)
{
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT POSSEPRODUTO FROM FATLOCALESTOQUE WHERE PK_LOCALESTOQUE = :L"),
                                      {{QStringLiteral("L"), local}});
    // Only the first row counts. A place with no row gives "0".
    return linhas.isEmpty() ? QStringLiteral("0") : kxsql::Text(linhas.first().value(0)).trimmed();
}

void TExportaProdEdi::Exporta(const QString& arquivo, const std::optional<QStringList>& produtos, const QDate& base,
                              int local, qint64 layout)
{
    std::unique_ptr<TKxFormatText> formato;
    TKxColFormatList* registro = nullptr;
    // The layout is loaded only in layout mode. A layout without record "0" throws before the
    // products are read or any file is created.
    if (Colunado) {
        formato = std::make_unique<TKxFormatText>();
        TEdiLayoutLoadHandle::Carrega(*formato, QStringLiteral("SELECT * FROM ALLEDILAYOUT WHERE PK_EDILAYOUT = :PK"),
                                      {{QStringLiteral("PK"), layout}});
        registro = formato->Registro(QStringLiteral("0"));
        if (!registro)
            throw EKxError(QStringLiteral("-O layout %1 não tem o registro \"0\" dos produtos.").arg(layout));
    }
    TKxDataSet* query = AbreProdutos();
    // The current session's company is used for the average cost.
    const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
    const QString posse = PosseProduto(local);
    // Month and four-digit year, the same for every line.
    const QString dataInventario = base.toString(QStringLiteral("MM/yyyy"));

    if (formato) {
        const QFileInfo info(arquivo);
        formato->Diretorio = info.absolutePath() + u'/';
        formato->NomeArquivo = info.fileName();
        formato->CriaArquivo();
    }
    QStringList linhas;
    TKxWaitGuard espera(QStringLiteral("Exportando Dados..."), query->RecordCount());
    try {
        const auto texto = [&](const char* campo) { return query->FieldByName(QLatin1String(campo))->AsString().trimmed(); };
        for (query->First(); !query->Eof(); query->Next()) {
            const QString produto = texto("PK_PRODUTO");
            // Filtered-out rows still advance the wait step, so the progress reaches RecordCount.
            if (produtos && !produtos->contains(produto)) {
                KxWaitStep();
                continue;
            }
            // There is one balance and cost lookup per row. Since the query has one row per
            // product and classification, a product can be looked up and written more than once.
            const TKxDecimal quantidade = TEstoque::SaldoProduto(produto, local, base);
            const TKxDecimal custo = TEstoque::CustoMedio(empresa, produto, base);
            const TKxDecimal total = quantidade * custo;
            if (formato) {
                registro->ResetConstantes();
                const auto poe = [&](const char* tag, const QVariant& valor) {
                    registro->ColByName(QLatin1String(tag))->SetValue(valor);
                };
                const TKxField* cadastro = query->FieldByName(QStringLiteral("DATACADASTRO"));
                poe("#CODPRODUTO", produto);
                poe("#DESCRICAO", texto("DESCRICAO"));
                poe("#DESCRICAORED", texto("DESCRICAORED"));
                poe("#UNIDADEVENDA", texto("FK_UNIDADEVENDA"));
                poe("#UNIDADECOMPRA", texto("FK_UNIDADECOMPRA"));
                poe("#UNIDADEESTOQUE", texto("FK_UNIDADEESTOQUE"));
                poe("#GRUPOPROD", texto("FK_GRUPOPROD"));
                // A null registration date goes to the tag as a null value.
                poe("#DATACADASTRO", cadastro->IsNull() ? QVariant() : QVariant(cadastro->AsDateTime().date()));
                poe("#CODIGO_ALTERNATIVO", texto("CODIGOALTERNATIVO"));
                poe("#FK_CLASFISCAL", texto("CLASSIFICACAO"));
                poe("#FK_CLASFISCAL_MASCARADA", ClassificacaoMascarada(texto("CLASSIFICACAO")));
                poe("#OBSERVACOES", texto("OBSERVACOES"));
                poe("#FATORCONVUNIDESTQ",
                    QVariant::fromValue(query->FieldByName(QStringLiteral("FATORUNVENDA"))->AsBCD()));
                poe("#DESMEMBRAMENTO", texto("DESMEMBRAMENTO"));
                poe("#DATAINVENTARIO", dataInventario);
                poe("#QUANTIDADE", QVariant::fromValue(quantidade));
                poe("#VALORUNITARIO", QVariant::fromValue(custo));
                poe("#VALORTOTAL", QVariant::fromValue(total));
                poe("#POSSE", posse);
                formato->GravaRegistro(QStringLiteral("0"));
            } else {
                // Each quoted value carries its trailing comma. "0.00" is quoted, while the three
                // computed values are written bare with their own comma.
                const auto aspas = [](const QString& t) { return u'"' + t + QStringLiteral("\","); };
                QString linha = aspas(produto) + aspas(dataInventario) + FormataValor(quantidade) + u',' +
                                FormataValor(custo) + u',' + aspas(QStringLiteral("0.00")) + FormataValor(total) +
                                u',' + aspas(posse) + aspas(QString()) + aspas(QString()) + aspas(QString());
                // The line always ends with the comma of the last quoted empty value; it becomes a
                // blank, so the line ends in `"" `.
                linha[linha.size() - 1] = u' ';
                linhas << linha;
            }
            KxWaitStep();
        }
    } catch (...) {
        // Only the layout file needs cleaning up. In comma-separated mode nothing has been written
        // yet.
        if (formato)
            formato->DescartaArquivo();
        throw;
    }
    // In layout mode the lines list stays empty, and the function returns here.
    if (formato) {
        formato->FechaArquivo();
        return;
    }
    // QSaveFile writes to a temporary file and renames it on commit, so the target is replaced
    // only when every line is written. Each line, the last included, ends in CR LF.
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        throw EKxError(QStringLiteral("-Não foi possível criar o arquivo %1.").arg(arquivo));
    for (const QString& linha : std::as_const(linhas))
        saida.write(KxCp1252Encode(linha) + "\r\n");
    if (!saida.commit())
        throw EKxError(QStringLiteral("-Não foi possível gravar o arquivo %1.").arg(arquivo));
}
