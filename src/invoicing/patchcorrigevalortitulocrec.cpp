/*
 * Resets the value of open ISS-tax receivable titles and spreads that value evenly over their
 * apportionment rows. A title is chosen when one of its ISS rows (FK_IMPOSTO 1) is non-zero. Its
 * new value is the total of an order linked to the title's source note, or its current value when
 * no such order exists. Executa saves the title through TfinCRec, fills an empty observation with
 * the connection's date, and commits before rewriting the apportionment rows. The last
 * apportionment row takes what rounding leaves.
 */
#include "patchcorrigevalortitulocrec.h"

#include "fincrec.h"
#include "finconexaopadrao.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "patchvalor.h"

TPatchCorrigeValorTituloCRec::TPatchCorrigeValorTituloCRec()
    : TCustomPatch(9, QStringLiteral("Corrige Valor do Título de Impostos ISS em Contas Receber"))
{
}

void TPatchCorrigeValorTituloCRec::Executa()
{
    TKxConnection* conexao = GetDefaultConnection();
    EnviaMensagem(QStringLiteral("Selecionando títulos \"em aberto\" para consistência de imposto ISS em Ctas. Receber ..."));
    // Takes document type 105 and leaves out titles in situations 3, 9 and 10.
    const QVector<kxsql::TRow> titulos = kxsql::Select(
        conexao, QStringLiteral("SELECT PK_CREC FROM FINCREC WHERE FK_TIPODOC = 105 AND FK_SITUACAO NOT IN (3, 9, 10) "
                                "ORDER BY PK_CREC"));
    IniciaProgresso(titulos.size());
    EnviaMensagem(QStringLiteral("Realizando correções de valores do títulos de impostos ISS em ctas. à receber ..."));
    // Read once before the loop, so every title changed in one run gets the same observation text.
    const QString hoje = conexao->DATE().toString(QStringLiteral("dd/MM/yyyy"));
    for (const kxsql::TRow& linha : titulos) {
        const qint64 chave = kxsql::Key(linha[0]);
        const QVector<kxsql::TRow> impostos = kxsql::Select(
            conexao, QStringLiteral("SELECT VALOR FROM FINCRECIMPOSTO WHERE FK_CREC = :T AND FK_IMPOSTO = 1"),
            {{QStringLiteral("T"), chave}});
        // Runs once per ISS row, so a title with two non-zero ISS rows is loaded, saved and spread
        // twice, with the same result each time.
        for (const kxsql::TRow& imposto : impostos) {
            if (RoundValue(PatchDecimal(imposto[0])).IsZero())
                continue;
            TfinConexaoPadrao padrao(conexao);
            auto titulo = TEntidadeCustom::Create<TfinCRec>();
            // A title that fails to load is skipped without a message.
            if (!titulo->Load(chave))
                continue;
            TKxDataSet* dados = titulo->DataSet();
            // The title's current value is the default target, used when no order is found below.
            TKxDecimal alvo = PatchDecimal(dados->FieldByName(QStringLiteral("VALORPARCELA"))->Value());
            // FK_ORIGEMDOCID is taken as a note key, and the first linked order with a total sets
            // the target.
            const QVector<kxsql::TRow> pedido = kxsql::Select(
                conexao, QStringLiteral("SELECT FIRST 1 P.TOTALPEDIDO FROM FATPEDIDONOTA PN "
                                        "JOIN FATPEDIDO P ON P.PK_PEDIDO = PN.FK_PEDIDO "
                                        "WHERE PN.FK_NOTAFISCAL = :NOTA AND P.TOTALPEDIDO IS NOT NULL"),
                {{QStringLiteral("NOTA"), dados->FieldByName(QStringLiteral("FK_ORIGEMDOCID"))->Value()}});
            if (!pedido.isEmpty())
                alvo = RoundValue(PatchDecimal(pedido[0][0]));
            titulo->Edit();
            // Writes VALORPARCELA only when it differs, but the title is still saved and committed
            // either way.
            if (PatchDecimal(dados->FieldByName(QStringLiteral("VALORPARCELA"))->Value()) != alvo)
                dados->FieldByName(QStringLiteral("VALORPARCELA"))->SetAsBCD(alvo);
            if (dados->FieldByName(QStringLiteral("OBSERVACAO"))->AsString().trimmed().isEmpty())
                dados->FieldByName(QStringLiteral("OBSERVACAO"))->SetValue(hoje);
            if (!titulo->Save())
                throw EKxError(QStringLiteral("-Erro na correção do \"valor do título\" em Contas a Receber\r\n") +
                               titulo->ErrorText());
            titulo->Commit();
            // The apportionment rows share the value; the last takes what
            // rounding leaves, so the rows add up to the title.
            const QVector<kxsql::TRow> rateios = kxsql::Select(
                conexao, QStringLiteral("SELECT PK_CRECAPROPRATEIO FROM FINCRECAPROPRATEIO WHERE FK_CREC = :T "
                                        "ORDER BY PK_CRECAPROPRATEIO"),
                {{QStringLiteral("T"), chave}});
            if (rateios.isEmpty())
                continue;
            // Example: a target of 100 and three rows. If RoundValue gives 33.33, the rows get
            // 33.33, 33.33 and 100 − 66.66 = 33.34.
            const TKxDecimal parte = RoundValue(alvo / TKxDecimal::FromInt(rateios.size()));
            TKxDecimal distribuido;
            for (int i = 0; i < rateios.size(); ++i) {
                const TKxDecimal valor = i + 1 < rateios.size() ? parte : alvo - distribuido;
                distribuido += valor;
                kxsql::Exec(conexao,
                            QStringLiteral("UPDATE FINCRECAPROPRATEIO SET VALORRATEIO = :V WHERE PK_CRECAPROPRATEIO = :R"),
                            {{QStringLiteral("V"), QVariant::fromValue(valor.Rescaled(4))},
                             {QStringLiteral("R"), rateios[i][0]}});
            }
        }
        // Advances once per title, whether or not it was changed.
        Avanca();
    }
}
