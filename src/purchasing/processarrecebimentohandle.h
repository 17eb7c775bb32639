#pragma once

#include <QDate>

#include <functional>
#include <memory>

class TKxDataSet;
class TKxDataSource;
class TNotaEntrada;

// The goods receipt of incoming notes, physical (kind 0) or fiscal (kind
// 1): the notes of the company waiting for the step, and the receipt of one
// note. The receipt itself belongs to the invoicing area, which installs it
// at start; it runs in one transaction of its own, committed once.
class TProcessarRecebimentoHandle final {
public:
    enum TTipoRecebimento : int { Fisico = 0, Fiscal = 1 };

    TProcessarRecebimentoHandle();
    ~TProcessarRecebimentoHandle();
    TProcessarRecebimentoHandle(const TProcessarRecebimentoHandle&) = delete;
    TProcessarRecebimentoHandle& operator=(const TProcessarRecebimentoHandle&) = delete;

    // The receipt of a loaded note by kind, one transaction; installed by the
    // invoicing area.
    using TRecebimento = std::function<void(TNotaEntrada& nota, int tipo)>;
    static TRecebimento& Recebimento();

    static const QString MsgSemNota;

    // The incoming notes of the company generated up to the date in state 1
    // (physical) or 2 (fiscal).
    void CarregaNotas(int empresa, int tipo, const QDate& data);
    void LigaNotas(TKxDataSource* fonte);
    TKxDataSet* Notas() const { return m_notas.get(); }
    // The key of the current note; 0 when the list is empty.
    qint64 NotaAtual() const;

    // Receives the note of the key; a key of no note is refused.
    static void ProcessaRecebimento(qint64 nota, int tipo);

private:
    std::unique_ptr<TKxDataSet> m_notas;
};
