#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TKxDataSet;

// Moves open receivable titles from one collection instruction to another:
// the terms of each title are rewritten from the destination, and a title
// whose client lies outside the postal codes the destination's bank covers
// goes to the destination's correspondent instruction instead. Also lists
// the titles of a status and period for the batch status change.
class TInstrucaoCobrancaHandle final {
public:
    TInstrucaoCobrancaHandle();
    ~TInstrucaoCobrancaHandle();

    // Instruction mode (porInstrucao): the company's titles of the situation
    // emitted in the period whose account is the credit account of the origin
    // instruction. Period mode: the company's titles of the situation emitted
    // in the period, on the account `origem` when above 0 (the destination is
    // not used). Both ordered by document number.
    void CarregaTitulos(bool porInstrucao, int situacao, int origem, int destino, int empresa, const QDate& dataIni,
                        const QDate& dataFim);
    TKxDataSet* Titulos() const { return m_titulos.get(); }

    // The postal-code ranges of the destination; without rows every code is covered.
    void CarregaCobertura(int destino);
    // Whether the current title's postal code lies in the coverage. A code
    // that is not a number once its "-" is taken out is refused.
    bool CepCoberto() const;
    bool CepCoberto(const QString& cep) const;

    // Rewrites one title's terms from the destination (or its correspondent),
    // in the caller's transaction or one of its own. True when the title went
    // to the correspondent instruction.
    bool MudaInstrucao(qint64 titulo, qint64 cliente, int destino);

    // The change of the marked titles as one whole: every postal code is
    // checked first (a bad one is refused naming its title, before anything
    // changes), then all titles change in one transaction. Answers the
    // document numbers of the titles sent to the correspondent.
    QStringList MudaInstrucaoTitulos(const QList<qint64>& titulos, int destino);

    // Gives each title the situation with the occurrence "ALTERAÇÃO MANUAL: "
    // + the situation's description, all in one transaction: an error leaves
    // every title as it was and refuses with the batch's message.
    static void MudaSituacaoTitulos(const QList<qint64>& titulos, int situacao, const QString& descricao);

private:
    QString CepTitulo(qint64 titulo, qint64 cliente) const;

    std::unique_ptr<TKxDataSet> m_titulos;
    std::unique_ptr<TKxDataSet> m_cobertura;
};
