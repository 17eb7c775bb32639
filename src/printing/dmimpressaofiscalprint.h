#pragma once

#include "relatoriodocumento.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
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

    // The NFS-e: its report drawn over one row of named values (the names of
    // CamposNFSe; a name missing from the row prints blank), then its
    // settings by name: the pictures "BrasaoMunicipio" and "LogotipoEmitente"
    // (file names), the texts "Titulo", "SecretariaResponsavel",
    // "SubtituloNFSe" and "SubtituloRPS". A setting the report lacks is ignored.
    static const QStringList& CamposNFSe();
    void CarregaNFSe(const QHash<QString, QString>& valores);
    void ConfiguraNFSe(const QString& nome, const QString& valor);
    // Preview and printing through the printing screens; the PDF written
    // whole or not at all. Each refuses with "Xml não possui valor" when no
    // NFS-e was loaded.
    void VisualizaNFSe();
    void ImprimeNFSe();
    void GeraPDFNFSe(const QString& fileName);
    TRelatorioDocumento GeraNFSe();

    TRelatorioProjeto* Projeto() const { return m_rvp.get(); }
    TImpressaoFiscalPrintHandle* Handle() const { return m_handle.get(); }

private:
    bool Conecta();

    std::unique_ptr<TRelatorioProjeto> m_rvp;
    std::unique_ptr<TImpressaoFiscalPrintHandle> m_handle;
    std::unique_ptr<TKxClientDataSet> m_nfse;
};
