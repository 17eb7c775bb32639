#pragma once

#include "generic.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TKxDataSet;

// Which note operations and fiscal formulas one order or note item may take.
// The item fills the inputs from its document, asks for the two lists and
// takes an operation or formula by itself when exactly one is allowed.
class TAutomacaoFiscal : public TGeneric {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TAutomacaoFiscal(QObject* owner = nullptr);
    ~TAutomacaoFiscal() override;

    // --- inputs; the person, consumption, state and item-operation setters
    // recompute the effective legal person.
    void SetConsumo(bool value);
    void SetPessoaJuridica(bool value);
    void SetUFOrigem(const QString& value);
    void SetUFDestino(const QString& value);
    void SetProduto(const QString& value);  // stored trimmed
    void SetOperNota(int value);             // the document's operation
    void SetOperNotaItem(int value);         // the item's operation
    // On from creation; the owner switches it off for incoming documents.
    void SetRegraEstado(bool value);
    // The document operation's AutoFiscalPadrao: formulas come from the
    // operation's default automation instead of the product's.
    void SetAutoFiscalPadrao(bool value) { m_autoFiscalPadrao = value; }

    bool Consumo() const { return m_consumo; }
    bool PessoaJuridica() const { return m_pessoaJuridica; }
    QString UFOrigem() const { return m_ufOrigem; }
    QString UFDestino() const { return m_ufDestino; }
    QString Produto() const { return m_produto; }
    int OperNota() const { return m_operNota; }
    int OperNotaItem() const { return m_operNotaItem; }
    bool RegraEstado() const { return m_regraEstado; }
    bool AutoFiscalPadrao() const { return m_autoFiscalPadrao; }
    // The person whose formulas are offered: a consumption item of a document
    // that is not a return goes to the natural-person formulas, whatever the party.
    bool PessoaJuridicaEfetiva() const { return m_pessoaJuridicaEfetiva; }

    // The document's operation and its conjugated operations.
    void CarregaOperacoes();
    // The active formulas of the item operation's rule for the effective person.
    void CarregaMacros();
    const QStringList& GetOperacoes() const { return m_operacoes; }
    const QStringList& GetMacros() const { return m_macros; }

    // While on, each list is read once per set of inputs and then kept: the
    // items of one document ask for the same lists item after item. The owner
    // forgets them when its document is read again.
    void SetMemoriza(bool value);
    void Esquece();

private:
    void AtualizaPessoaJuridica();
    QString ChaveMacros() const;

    TKxDataSet* m_qryOperacoes = nullptr;
    TKxDataSet* m_qryMacros = nullptr;
    QStringList m_operacoes;
    QStringList m_macros;
    bool m_consumo = false;
    bool m_pessoaJuridica = false;
    bool m_pessoaJuridicaEfetiva = false;
    QString m_ufOrigem;
    QString m_ufDestino;
    QString m_produto;
    int m_operNota = 0;
    int m_operNotaItem = 0;
    bool m_regraEstado = true;
    bool m_autoFiscalPadrao = false;
    bool m_memoriza = false;
    QHash<int, QStringList> m_operacoesLidas;
    QHash<QString, QStringList> m_macrosLidas;
};
