#pragma once

#include "ravereporthandle.h"

#include <QString>
#include <QVariantMap>
#include <memory>

class TKxClientDataSet;
class TRelatorioProjeto;

// The RPS (provisional service receipt) of an outgoing service note: the
// note's named print data sets copied into one flat memory table, one row per
// service line with the header values repeated on every row, and the report
// prepared over it before each print.
class TImpressaoFiscalPrintHandle final {
public:
    TImpressaoFiscalPrintHandle();
    ~TImpressaoFiscalPrintHandle();
    TImpressaoFiscalPrintHandle(const TImpressaoFiscalPrintHandle&) = delete;
    TImpressaoFiscalPrintHandle& operator=(const TImpressaoFiscalPrintHandle&) = delete;

    // One print data set of the note by its name ("DADOS DA NOTA", "CFOPS DA
    // NOTA", "OBSERVACOES", "ITENS_SERVICOS"; compared in upper case). Other
    // names only write the kept header values into the rows already there.
    void CarregaDados(TKxClientDataSet* dataSet, const QString& nome);
    // The service lines replaced by one line described by the item-history
    // text: quantities and values summed, its unit value the gross total over
    // the quantity.
    void ResumeItens();
    // Document, postal code and telephone of every row written with their masks.
    void FormataCampos();
    void PreparaRelatorio(TRelatorioProjeto* projeto);
    // Nil until the first data set is handed in.
    TKxClientDataSet* Tabela() const { return m_tabela.get(); }

    TRenderOptions Opcoes;

private:
    void CriaTabela();
    void GravaCabecalho();

    std::unique_ptr<TKxClientDataSet> m_tabela;
    QVariantMap m_cabecalho;  // by memory-table field
    QString m_historicoItem;
    QString m_cfop;
};
