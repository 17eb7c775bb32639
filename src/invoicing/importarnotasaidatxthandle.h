#pragma once

#include "kxvalues.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TNotaSaida;

// Fills the outgoing note being inserted on the note screen from the
// semicolon-separated text file that describes one invoice (header and
// message, recipient, items, carrier and volumes, total and instalments).
// The whole file is read and checked before anything is touched: the first
// bad line refuses the import naming its line and field, with nothing created
// and the note as it was. Recipients, carriers, products and classifications
// the database lacks are then created in one transaction and the note filled;
// the note itself is not saved, the user reviews and saves it.
class TImportarNotaSaidaTXTHandle final {
public:
    TImportarNotaSaidaTXTHandle();
    ~TImportarNotaSaidaTXTHandle();

    void SetNota(TNotaSaida* nota) { m_nota = nota; }
    void SetArquivo(const QString& arquivo) { m_arquivo = arquivo; }

    // Refuses a note not being inserted or without an operation, and a bad
    // file; shows "Processo concluido, ..." only when everything went in.
    void Importa();

    // The fiscal automation given to created products ("AutomacaoPadrao" of
    // section "Geral" of "kova.ini"); installed by the program, 0 while empty.
    static std::function<int()> AutomacaoPadrao;

    // One line split into its fields: ";" separates (an empty field still
    // counts), blanks at a field's start are skipped, quoted text may hold
    // ";" and keeps its quotes.
    static QStringList SeparaCampos(const QString& linha);
    // The file's text: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
    static QString DecodificaTexto(const QByteArray& bytes);
    // The CPF/CNPJ as stored: letters and digits only, letters upper-cased.
    static QString DocumentoSemPontuacao(const QString& texto);
    // total / quantidade with as few decimals (2 to 10) as give back, once
    // multiplied by the quantity and rounded to the total's cents, the total.
    static TKxDecimal PrecoUnitario(const TKxDecimal& total, const TKxDecimal& quantidade);

    struct TLinha;

private:
    void LeArquivo();
    void Verifica();
    void VerificaLinha(TLinha& linha, bool& viu10, bool& viu30, bool& viu60, TKxDecimal& total60);
    void Grava();
    void Preenche();

    qint64 ChaveCliFor(TLinha& linha, bool transportadora);
    qint64 CriaCliFor(TLinha& linha, bool transportadora);
    int ChaveClassificacao(const QString& texto);
    int ProdutoClassificacao(TLinha& linha);

    TNotaSaida* m_nota = nullptr;
    QString m_arquivo;
    QVector<TLinha>* m_linhas = nullptr;
    // What the creations found or made, by the file's own text.
    QHash<QString, qint64> m_cliFor;
    QHash<QString, int> m_classificacoes;
    QHash<QString, int> m_produtos;  // product code -> its classification
};

// The note screen's "Importar" action: fills `nota` (being inserted) from the
// text file at `arquivo`.
void ImportaNotaSaidaTXT(TNotaSaida* nota, const QString& arquivo);
