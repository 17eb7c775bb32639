#pragma once

#include "relatoriodocumento.h"

#include <QVariant>

#include <functional>

#include <QString>
#include <memory>

class TImpressaoFiscalPrintHandle;
class TKxClientDataSet;
class TRelatorioProjeto;

// The RPS print: its report and the handle that feeds it. Callers hand every
// print data set of the note with its name, then print or write the PDF.
class TDMImpressaoFiscalPrint final {
public:
    TDMImpressaoFiscalPrint();
    ~TDMImpressaoFiscalPrint();
    TDMImpressaoFiscalPrint(const TDMImpressaoFiscalPrint&) = delete;
    TDMImpressaoFiscalPrint& operator=(const TDMImpressaoFiscalPrint&) = delete;

    void CarregaDados(TKxClientDataSet* dataSet, const QString& nome);
    // To the printer the user picks. False (nothing printed) when no data
    // was handed in.
    bool Imprime();
    // The RPS as a PDF file, written whole or not at all. False (no file)
    // when no data was handed in.
    bool GeraPDF(const QString& fileName);

    // The RPS's sheets; false (nothing made) when no data was handed in.
    bool Gera(TRelatorioDocumento* documento);
    // Hands the print data sets of the note of that key to the module; the
    // billing installs it. The host's "RPS" report runs through it.
    static std::function<void(TDMImpressaoFiscalPrint& modulo, const QVariant& nota)> CarregaNota;

    TRelatorioProjeto* Projeto() const { return m_rvp.get(); }
    TImpressaoFiscalPrintHandle* Handle() const { return m_handle.get(); }

private:
    bool Conecta();

    std::unique_ptr<TRelatorioProjeto> m_rvp;
    std::unique_ptr<TImpressaoFiscalPrintHandle> m_handle;
};
