/*
 * Runs a billing statement into an in-memory dataset and reshapes its rows for a report. Calcula
 * first walks the rows once. In that pass it writes item values, flags the first row of each note,
 * adds up per-group and period totals, and records rows whose key repeats the previous row's. It
 * then deletes those rows and walks the rows again to write the shared totals into every row left.
 * Both passes depend on the statement's sort keeping equal keys next to each other.
 */
#include "faturamentobhandle.h"

#include "faturamentofacade.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxvalues.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <algorithm>

namespace {

// Billed, cancelled and quantity of a group, or of the whole period; exact.
struct TTotaisFaturamento {
    TKxDecimal Fat;
    TKxDecimal Can;
    TKxDecimal Qtd;
};

// An item's value as the sums keep it: the exact product carries the price's
// ten places, which a year's totals overflow; six places cannot, and the
// report columns show two.
TKxDecimal ValorItem(const TKxDecimal& quantidade, const TKxDecimal& preco)
{
    const TKxDecimal valor = quantidade * preco;
    // With a ten-place price, a product of scale 13 is brought down to 6; a product of scale 6 or
    // less is returned unchanged.
    return valor.Scale() > 6 ? valor.Rescaled(6) : valor;
}

// An optional column's text, or an empty string when the statement did not select it, as with the
// client name outside the client kinds.
QString TextoFaturamento(TKxDataSet* dados, const QString& campo)
{
    const TKxField* field = dados->FindField(campo);
    return field ? field->AsString() : QString();
}

} // namespace

TFaturamentoBHandle::TFaturamentoBHandle()
    : m_dados(TKxDataSet::CreateQuery(QString())),
      m_listaOperacoes(TKxDataSet::CreateQuery(QString()))
{
}

TFaturamentoBHandle::~TFaturamentoBHandle() = default;

void TFaturamentoBHandle::CarregaOperacoes()
{
    // Closed first so each call replaces the statement and lists the operations from a fresh run.
    m_listaOperacoes->Close();
    TFaturamentoFacade::SqlOperacoes().AplicaEm(m_listaOperacoes.get());
    m_listaOperacoes->Open();
}

void TFaturamentoBHandle::Calcula(const TSqlComando& comando, TAgrupamento agrupamento, bool pedido, bool vendedor)
{
    TKxDataSet* dados = m_dados.get();
    // Closed first so each call replaces the statement and reruns it on the same dataset.
    dados->Close();
    comando.AplicaEm(dados);
    dados->Open();

    const bool analitico = agrupamento == TAgrupamento::ClienteAnalitico;
    TKxField* tipo = dados->FieldByName(QStringLiteral("TIPO"));
    TKxField* numero = dados->FieldByName(QStringLiteral("NUMERONOTA"));
    TKxField* produto = dados->FieldByName(QStringLiteral("FK_PRODUTO"));
    TKxField* quantidade = dados->FieldByName(QStringLiteral("QUANTIDADE"));
    TKxField* preco = dados->FieldByName(QStringLiteral("PRECOMIL"));
    TKxField* totalGeral = dados->FieldByName(QStringLiteral("TOTALGERAL"));
    TKxField* flag = dados->FieldByName(QStringLiteral("FLAG"));
    TKxField* cliente = dados->FieldByName(QStringLiteral("FK_CLIFOR"));
    TKxField* dataBase = dados->FieldByName(QStringLiteral("DATABASE"));

    // Totals bucket: the product key, the client key (for the plain and the analytic client kinds
    // alike) or the base date.
    auto chaveGrupo = [&]() -> QString {
        switch (agrupamento) {
        case TAgrupamento::Produto:
            return produto->AsString();
        case TAgrupamento::Cliente:
        case TAgrupamento::ClienteAnalitico:
            return cliente->AsString();
        case TAgrupamento::Dia:
            return dataBase->AsString();
        }
        return QString();
    };
    // Identifies a printed row: kind and note number, plus order number and seller name when asked
    // for, after the product and description, the client name or the base date. By client, three
    // issued items of one note give three equal keys, so the second and third rows are dropped.
    auto chaveLinha = [&]() -> QString {
        QString chave;
        switch (agrupamento) {
        case TAgrupamento::Produto:
            chave = produto->AsString() + TextoFaturamento(dados, QStringLiteral("DESCRICAORED"));
            break;
        case TAgrupamento::Cliente:
            chave = TextoFaturamento(dados, QStringLiteral("NOMECLIENTE"));
            break;
        case TAgrupamento::Dia:
            chave = dataBase->AsString();
            break;
        case TAgrupamento::ClienteAnalitico:
            return QString();
        }
        chave += tipo->AsString() + numero->AsString();
        if (pedido)
            chave += TextoFaturamento(dados, QStringLiteral("NUMEROPEDIDO"));
        if (vendedor)
            chave += TextoFaturamento(dados, QStringLiteral("NOMEVENDEDOR"));
        return chave;
    };
    // Decides the first row of a note, which gets the flag and, outside the analytic kind, carries
    // the value. By product it pairs product and note number without the kind; by day and analytic
    // the kind is added, so an issued note and its cancellation start separately.
    auto chaveNota = [&]() -> QString {
        switch (agrupamento) {
        case TAgrupamento::Produto:
            return produto->AsString() + numero->AsString();
        case TAgrupamento::Cliente:
            return numero->AsString();
        case TAgrupamento::Dia:
        case TAgrupamento::ClienteAnalitico:
            return numero->AsString() + QLatin1Char('|') + tipo->AsString();
        }
        return QString();
    };

    QHash<QString, TTotaisFaturamento> grupos;
    TTotaisFaturamento geral;
    // Rows are deleted only after the pass, so deleting does not move the loop's cursor.
    QVector<int> descartar;
    // Analytic rows of one note need not be adjacent, since that statement's sort puts the product
    // before the kind and note.
    QSet<QString> notasVistas;
    QString linhaAnterior;
    QString notaAnterior;
    bool primeira = true;

    dados->DisableControls();
    // Controls come back on when Calcula leaves, also when a dataset call throws.
    struct TReabilita {
        TKxDataSet* DataSet;
        ~TReabilita() { DataSet->EnableControls(); }
    } reabilita{dados};
    for (dados->First(); !dados->Eof(); dados->Next()) {
        const TKxDecimal valorItem = ValorItem(quantidade->AsBCD(), preco->AsBCD());
        // Any kind text other than the issued one counts as cancelled.
        const bool emitida = tipo->AsString() == QLatin1String("0-EMIT");
        dados->Edit();
        if (agrupamento == TAgrupamento::Produto || analitico)
            dados->FieldByName(QStringLiteral("TOTALITEM"))->SetAsBCD(valorItem);

        if (!analitico) {
            const QString linha = chaveLinha();
            // The first row is never dropped; a row is dropped only when its key equals the key of
            // the row just before it.
            if (!primeira && linha == linhaAnterior)
                descartar << dados->RecNo();
            linhaAnterior = linha;
        }

        const QString nota = chaveNota();
        bool primeiraDaNota;
        if (analitico) {
            primeiraDaNota = !notasVistas.contains(nota);
            notasVistas.insert(nota);
        } else {
            primeiraDaNota = primeira || nota != notaAnterior;
        }
        primeira = false;

        // operator[] inserts the bucket, so every group met has an entry even if nothing is added
        // to it.
        TTotaisFaturamento& grupo = grupos[chaveGrupo()];
        if (primeiraDaNota) {
            flag->SetAsString(QStringLiteral("X"));
            notaAnterior = nota;
        }
        if (analitico) {
            // An issued row of value 30 and quantity 2 writes 30 and 2 billed, zeros cancelled and
            // 30 and 2 net. A cancelled one writes zeros billed, 30 and 2 cancelled and -30 and -2
            // net.
            const TKxDecimal zero(0, 0);
            const TKxDecimal qtd = quantidade->AsBCD();
            dados->FieldByName(QStringLiteral("TOTALITEMFAT"))->SetAsBCD(emitida ? valorItem : zero);
            dados->FieldByName(QStringLiteral("QTDITEMFAT"))->SetAsBCD(emitida ? qtd : zero);
            dados->FieldByName(QStringLiteral("TOTALITEMCANCEL"))->SetAsBCD(emitida ? zero : valorItem);
            dados->FieldByName(QStringLiteral("QTDITEMCANCEL"))->SetAsBCD(emitida ? zero : qtd);
            dados->FieldByName(QStringLiteral("TOTALITEMLIQ"))->SetAsBCD(emitida ? valorItem : -valorItem);
            dados->FieldByName(QStringLiteral("QTDITEMLIQ"))->SetAsBCD(emitida ? qtd : -qtd);
            (emitida ? grupo.Fat : grupo.Can) += valorItem;
            (emitida ? geral.Fat : geral.Can) += valorItem;
        } else if (primeiraDaNota) {
            // By product the opening item's value counts; by client and day the note's grand total
            // is added once per note, not once per item.
            const TKxDecimal valor =
                agrupamento == TAgrupamento::Produto ? valorItem : totalGeral->AsBCD();
            (emitida ? grupo.Fat : grupo.Can) += valor;
            (emitida ? geral.Fat : geral.Can) += valor;
            if (agrupamento == TAgrupamento::Produto) {
                // Only the quantity of the row that opens each product-note pair is added.
                grupo.Qtd += quantidade->AsBCD();
                geral.Qtd += quantidade->AsBCD();
            }
        }
        dados->Post();
    }

    // Highest record number first, so that the lower numbers stay valid.
    std::sort(descartar.begin(), descartar.end(), std::greater<int>());
    for (int recNo : descartar) {
        dados->SetRecNo(recNo);
        dados->Delete();
    }

    for (dados->First(); !dados->Eof(); dados->Next()) {
        // Every remaining row carries its group's totals and the same period totals, so the report
        // can print either from any row.
        const TTotaisFaturamento grupo = grupos.value(chaveGrupo());
        dados->Edit();
        dados->FieldByName(QStringLiteral("TOTALFAT"))->SetAsBCD(grupo.Fat);
        dados->FieldByName(QStringLiteral("TOTALCAN"))->SetAsBCD(grupo.Can);
        dados->FieldByName(QStringLiteral("DIFERENCA"))->SetAsBCD(grupo.Fat - grupo.Can);
        dados->FieldByName(QStringLiteral("TOTALGERFAT"))->SetAsBCD(geral.Fat);
        dados->FieldByName(QStringLiteral("TOTALGERCAN"))->SetAsBCD(geral.Can);
        dados->FieldByName(QStringLiteral("TOTALGERDIF"))->SetAsBCD(geral.Fat - geral.Can);
        if (agrupamento == TAgrupamento::Produto) {
            dados->FieldByName(QStringLiteral("TOTALQTD"))->SetAsBCD(grupo.Qtd);
            dados->FieldByName(QStringLiteral("TOTALGERQTD"))->SetAsBCD(geral.Qtd);
        }
        dados->Post();
    }
    if (!analitico)
        dados->First();
}
