#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;

// The party exports for outside systems: a fixed-width line per party with
// its billing, collection and delivery addresses, or a list of e-mail
// addresses; and the accounting package's (SCI) party file. Files are
// Windows-1252 with CR LF, written whole under a temporary name.
class TExportaClienteFornecedorHandle final {
public:
    enum TTipo { tpPreClientes = 0, tpClientes = 1, tpFornecedores = 2 };
    enum TConteudo { ctPadrao = 0, ctEmail = 1 };

    TExportaClienteFornecedorHandle();
    ~TExportaClienteFornecedorHandle();
    TExportaClienteFornecedorHandle(const TExportaClienteFornecedorHandle&) = delete;
    TExportaClienteFornecedorHandle& operator=(const TExportaClienteFornecedorHandle&) = delete;

    QString Caminho;
    QString Situacao = QStringLiteral("T");
    int Tipo = tpClientes;
    int Conteudo = ctPadrao;
    bool CodigoContaContabil = false;
    bool FiltraData = false;
    QDate DataInicial, DataFinal;
    QString Filtros;  // filter keys joined by ","

    TKxDataSet* GetDataSet() const { return m_dados.get(); }
    const QStringList& Selecionados() const { return m_selecionados; }

    // The parties of the choices, for the screen's grid.
    void CarregaCliFor();
    void SelecionaCliFor(qint64 chave, bool selecionado);
    QString ListaSelecionados() const;
    // Writes the file and answers the number of lines written.
    int Exporta();
    // One record of the current row of `parte` (a row of the party list).
    QString LinhaCliFor(qint64 chave, TKxDataSet* parte);
    // The check digit of a code of digits.
    static int DigitoConta(const QString& codigo);
    // The code with at least five digits and its check digit.
    static QString CodigoComDigito(qint64 codigo);
    // The mask's pattern (before the first ";") laid over the value: a "9"
    // takes the value's next character (a blank when it is used up), anything
    // else is written as it stands; the piece is as wide as the pattern.
    static QString FormataMascara(const QString& valor, const QString& mascara);
    // The accounting package's party file of clients ("C") or suppliers;
    // answers the result text.
    QString ExportaSCI(const QString& tipo, const QString& caminho);

private:
    std::unique_ptr<TKxDataSet> m_dados;
    QStringList m_selecionados;
};
