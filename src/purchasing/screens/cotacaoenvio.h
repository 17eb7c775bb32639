#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TCotacao;
class TRelatorioDocumento;
class TKxClientDataSet;
class TfrmEnviarEmail;

// What quotations send out: the supplier's sheet (written, e-mailed), the
// comparison page of the offers and the report e-mailed to the suppliers.
// Files are written in the temporary folder, never beside the program.
class TCotacaoEnvio final {
public:
    TCotacaoEnvio() = delete;

    // One workbook "Cotação<n>.xlsx" per header row of the supplier (none
    // when the supplier has no offer in the quotation); the files written.
    static QStringList GeraPlanilhaFornecedor(TCotacao& cotacao, int fornecedor, const QString& pasta = QString());
    // The supplier's sheet as report pages: the cells of the workbook laid
    // out on one page per header row.
    static TRelatorioDocumento PlanilhaFornecedorRelatorio(TCotacao& cotacao, int fornecedor);
    // The same pages in the report preview.
    static void ImprimePlanilhaFornecedor(TCotacao& cotacao, int fornecedor);
    // Shows a document in the report preview; tests put their own in its place.
    static std::function<void(const TRelatorioDocumento& documento, const QString& titulo)> Visualiza;
    // The sheet attached to the e-mail form, deleted afterwards.
    static void EnviaPlanilhaFornecedor(TCotacao& cotacao, int fornecedor);
    // "Comparativo.html": up to five offers per item, side by side; the file written.
    static QString ComparativoFornecedores(TCotacao& cotacao, const QString& pasta = QString());
    // The report file attached, the data set's e-mails as contacts; deleted afterwards.
    static void EnviaEmailFornecedores(TKxClientDataSet* contatos, const QString& arquivo);
    // Shows the filled e-mail form modally; tests put their own in its place.
    static std::function<void(TfrmEnviarEmail& form)> MostraEmail;

    // The supplier's CNPJ, postal code, telephones and state registration masked.
    static void FormataDadosFornecedor(TKxClientDataSet* dados);
};
