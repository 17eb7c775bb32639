#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TKxDataSet;
class TKxFormatText;

// Cubatão's RPS text file of the notes picked for a period and series: header
// H, per note its N record, its I lines (item by item, or summed by product
// for clients that take the summary) and its F instalments, then trailer T.
// The selected notes are checked before anything is written, and the file
// takes its name only when written whole. Nothing marks the notes.
class TNFSeCubataoHandle final {
public:
    TNFSeCubataoHandle();
    ~TNFSeCubataoHandle();
    TNFSeCubataoHandle(const TNFSeCubataoHandle&) = delete;
    TNFSeCubataoHandle& operator=(const TNFSeCubataoHandle&) = delete;

    QString NomeArquivo;
    QDate DataInicial;
    QDate DataFinal;
    QString Serie;
    // The notes picked in the grid, by pk_pedidonota.
    QSet<int> Selecionadas;
    // Where progress lines go (the screen's memo).
    std::function<void(const QString&)> Memo;

    TKxDataSet* Notas() const { return m_notas.get(); }
    TKxFormatText* Layout() const { return m_layout.get(); }

    int QtdNotas = 0;
    qint64 TotalNotas = 0;           // ten-thousandths
    qint64 TotalImposto = 0;         // ten-thousandths
    qint64 TributosAproximados = 0;  // ten-thousandths

    void ListaNotas();
    // Writes the file; a refusal (text starting with "-") writes nothing.
    void GerarArquivo();

    void DefineLayout();
    void GeraCabecalho();
    void GeraNotas();
    void GeraItens(int pedidoNota, int seq, const QString& recebeResumo);
    void GeraFinanceiro(int pedidoNota, int seq);
    void GeraRodape();
    void CalculaTributosAproximados(int pedidoNota);

private:
    void Adiciona(const QString& linha) const;
    void ConfereNotas();

    std::unique_ptr<TKxDataSet> m_notas;
    std::unique_ptr<TKxFormatText> m_layout;
};
