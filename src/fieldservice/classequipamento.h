#pragma once

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QString>
#include <QVector>

class TKxDataSet;

// A rental or maintenance machine (MANEQUIPAMENTO): the checks of its register
// and the situation changes that exits, returns, exchanges, technical calls and
// service orders make to machines and to exit and return lines.
//
// The situation operations only stage: each opens the rows it changes in a
// data set of its own, posts the change there and keeps the data set in the
// pending list. Nothing reaches the database before AplicaAlteracoes, which the
// screens call inside their own save transaction; a row that fails to apply
// raises, so that the save rolls back whole.
class TClassEquipamento : public TEntidadeCustom {
public:
    TClassEquipamento() = default;

    // Situations of a machine.
    static constexpr const char* SituacaoDisponivel = "D";
    static constexpr const char* SituacaoLocado = "L";
    static constexpr const char* SituacaoManutencao = "M";

    // Writes the staged changes of every pending data set, in the order they
    // were staged. All are tried; the failures come out together as one error.
    void AplicaAlteracoes();

    void AlteraSituacao(const QString& equipamento, const QString& situacao);
    void AlteraSituacaoSaidaItem(qint64 saidaItem, const QString& situacao, const QString& motivo);
    void AlteraSituacaoSaidaAcessorio(qint64 saidaAcessorio, const QString& situacao, const QString& motivo);
    void AlteraSituacaoEntradaAcessorio(qint64 entradaAcessorio, const QString& situacao);
    // Pushes the next change of every preventive item of the machine to the
    // reading plus the item's interval. The product does not restrict the items.
    void AtualizaProximaTroca(const QString& equipamento, const QString& produto, const TKxDecimal& leitura);

    // Stages the machine's current hour-meter reading.
    void AtualizaHorimetro(const QString& equipamento, const TKxDecimal& leitura);
    // Drops every staged change, unwritten.
    void DescartaAlteracoes() { DescartaPendentes(0); }

    // The machine's kind of meter; empty when there is no such machine.
    QString NomeMedidor(const QString& equipamento);

    // May the exit that is the current row of the validation data set be
    // changed or deleted? Stages its machines back to "D". On a refusal or an
    // error nothing it staged is kept.
    bool AutorizaAlteracaoSaida();
    // May the return of the validation data set be deleted? Stages the reversal
    // of its lines. On a refusal or an error nothing it staged is kept.
    bool AutorizaAlteracaoEntrada(const QDate& dataReferencia);

    // The data sets holding staged changes, in staging order.
    const QVector<TKxDataSet*>& Pendentes() const { return m_pendentes; }
    // The data set the last situation operation opened.
    TKxDataSet* Atual() const { return m_atual; }

protected:
    void DefineEntity() override;
    void Cleanup() override;
    void ValidField(const QString& fieldName, bool allFields) override;

private:
    TKxDataSet* AbrePendente(const QString& sql, const QVariantMap& params);
    // Drops the pending data sets from position `desde` on, unwritten.
    void DescartaPendentes(int desde);

    QVector<TKxDataSet*> m_pendentes;
    TKxDataSet* m_atual = nullptr;
};
