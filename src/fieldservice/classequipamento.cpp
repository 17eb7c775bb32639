/*
 * Implements the machine entity: its register checks and the staged situation changes. Each
 * situation operation opens its rows through AbrePendente, which adds the data set to m_pendentes
 * and makes it m_atual; the operation then edits and posts there. AplicaAlteracoes later walks
 * that list in order, and DescartaPendentes trims it from the end. The two authorization methods
 * note the list size before they start and trim back to it on a refusal or error, so only their
 * own staging is dropped. Lookups that change nothing use short-lived queries owned by unique_ptr
 * on the entity's connection, and failures are raised again with a prefix through Relanca.
 */
#include "classequipamento.h"

#include "config.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"

#include <QStringList>

namespace classequipamento {

// Null, or text of nothing but blanks, counts as not given, so a field holding only spaces fails
// the required-field checks in ValidField.
bool Vazio(TKxField* campo)
{
    return campo->IsNull() || campo->AsString().trimmed().isEmpty();
}

// The date field as the masked edit leaves it when nothing was typed.
bool DataVazia(TKxField* campo)
{
    // The mask literal is compared untrimmed because trimming does not empty it: "  /  /    "
    // trimmed becomes "/  /", which the isEmpty test would let through.
    return campo->IsNull() || campo->AsString().trimmed().isEmpty() ||
           campo->AsString() == QLatin1String("  /  /    ");
}

bool AcimaDeZero(TKxField* campo)
{
    // Null, zero and negative values all count as not given, so a potency of 0 is refused the same
    // way as an empty one.
    return !campo->IsNull() && campo->AsBCD() > TKxDecimal::FromInt(0);
}

QString Texto(const QVariant& valor)
{
    // A null value becomes an empty string, and the rest is trimmed, so " D " matches "D" in the
    // list checks.
    return valor.isNull() ? QString() : valor.toString().trimmed();
}

// The error of a status operation with its prefix, its own text on a new line.
[[noreturn]] void Relanca(const QString& prefixo, const QString& texto)
{
    // Callers pass a prefix that starts with "-". The inner text goes after "\r\n>> ", so for
    // example "-Erro na gravação do horímetro do equipamento !" is followed on its own line by ">>
    // " and the database message.
    throw EKxError(prefixo + QLatin1String("\r\n>> ") + texto);
}

} // namespace classequipamento


void TClassEquipamento::DefineEntity()
{
    SetTableName(QStringLiteral("manEquipamento"));
    SetKeyField(QStringLiteral("PK_EQUIPAMENTO"));
    SetRefreshCache(true);
}

void TClassEquipamento::Cleanup()
{
    // The pending data sets were made by NewDataSet: the base has freed them.
    m_pendentes.clear();
    // Cleared with the list so that Atual() does not hand out a data set the base has already
    // freed.
    m_atual = nullptr;
}

// The name is numbered from the count before the append: the first pending set is qPendente1, the
// next qPendente2. After a trim the numbers are reused, so trimming three sets to one makes the
// next set qPendente2 again.
TKxDataSet* TClassEquipamento::AbrePendente(const QString& sql, const QVariantMap& params)
{
    TKxDataSet* dataSet = NewDataSet(sql);
    dataSet->Name = QStringLiteral("qPendente%1").arg(m_pendentes.size() + 1);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        dataSet->SetParamByName(it.key(), it.value());
    // The data set is listed before Open runs, so if the open raises, a caller's later trim back
    // to its earlier count still removes and deletes it.
    m_pendentes.append(dataSet);
    m_atual = dataSet;
    dataSet->Open();
    return dataSet;
}

void TClassEquipamento::DescartaPendentes(int desde)
{
    // Removal goes from the end, keeping the staging order of the sets that stay. With four
    // pending sets and desde 2, the fourth and then the third go; a desde at or above the size
    // removes nothing.
    while (m_pendentes.size() > desde) {
        TKxDataSet* dataSet = m_pendentes.takeLast();
        if (m_atual == dataSet)
            m_atual = nullptr;
        delete dataSet;
    }
    // If the current set was removed, the last surviving set becomes current. Trimming {A,B,C}
    // with current C to desde 2 leaves B current; an empty list leaves it null.
    if (!m_atual && !m_pendentes.isEmpty())
        m_atual = m_pendentes.last();
}

void TClassEquipamento::AplicaAlteracoes()
{
    QStringList erros;
    // A failing set does not stop the loop, so every set is tried. The pending list is not emptied
    // here, whether the apply succeeds or fails.
    for (TKxDataSet* dataSet : std::as_const(m_pendentes)) {
        try {
            dataSet->ApplyChanges(false);
        } catch (const EKxError& erro) {
            erros << erro.Message();
        }
    }
    if (!erros.isEmpty())
        throw EKxError(erros.join(QLatin1String("\r\n")));
}

void TClassEquipamento::AlteraSituacao(const QString& equipamento, const QString& situacao)
{
    TKxDataSet* q = AbrePendente(
        QStringLiteral("Select pk_Equipamento,FK_SituacaoEquipamento from ManEquipamento where PK_EQUIPAMENTO = "
                       ":PK_EQUIPAMENTO"),
        {{QStringLiteral("PK_EQUIPAMENTO"), equipamento}});
    // A machine with no row raises nothing: its empty data set stays pending and applies no
    // change.
    if (q->IsEmpty())
        return;
    q->Edit();
    q->FieldByName(QStringLiteral("FK_SituacaoEquipamento"))->SetAsString(situacao);
    q->Post();
}

void TClassEquipamento::AlteraSituacaoSaidaItem(qint64 saidaItem, const QString& situacao, const QString& motivo)
{
    // Errors from opening or posting are raised again under the exit-equipment prefix, so the
    // caller sees which operation failed.
    try {
        TKxDataSet* q = AbrePendente(
            QStringLiteral("SELECT PK_SAIDAEQUIPAMENTOITEM, FK_EQUIPAMENTO, QTDECONTROLESAIDA, FK_PRODUTO, "
                           "SITUACAO,MOTIVO FROM MANSAIDAEQUIPAMENTOITEM WHERE PK_SAIDAEQUIPAMENTOITEM = "
                           ":PK_SAIDAEQUIPAMENTOITEM"),
            {{QStringLiteral("PK_SAIDAEQUIPAMENTOITEM"), saidaItem}});
        if (q->IsEmpty())
            return;
        q->Edit();
        q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(situacao);
        q->FieldByName(QStringLiteral("MOTIVO"))->SetAsString(motivo);
        q->Post();
    } catch (const EKxError& erro) {
        classequipamento::Relanca(QStringLiteral("-Erro de pesquisa na saída de equipamentos !"), erro.Message());
    }
}

void TClassEquipamento::AlteraSituacaoSaidaAcessorio(qint64 saidaAcessorio, const QString& situacao,
                                                    const QString& motivo)
{
    try {
        TKxDataSet* q = AbrePendente(
            QStringLiteral("SELECT PK_SAIDAACESSORIOITEM, FK_ACESSORIO, QTDESAIDA, FK_PRODUTO, SITUACAO,MOTIVO FROM "
                           "MANSAIDAACESSORIOITEM WHERE PK_SAIDAACESSORIOITEM = :PK_SAIDAACESSORIOITEM"),
            {{QStringLiteral("PK_SAIDAACESSORIOITEM"), saidaAcessorio}});
        // The total returned against this exit line is read on the connection directly, not
        // staged. It is read before the emptiness check, so it runs even when the exit line is
        // missing.
        std::unique_ptr<TKxDataSet> entrada(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT Sum(m.qtdeentrada) as QtdEntrada FROM manentradaacessorioitem m   WHERE "
                           "m.fk_saidaacessorioitem = :FK_SAIDAACESSORIOITEM")));
        entrada->SetConnection(Connection());
        entrada->SetParamByName(QStringLiteral("FK_SAIDAACESSORIOITEM"), saidaAcessorio);
        entrada->Open();
        if (q->IsEmpty())
            return;
        TKxField* devolvida = entrada->FieldByName(QStringLiteral("QtdEntrada"));
        const TKxDecimal saiu = q->FieldByName(QStringLiteral("QTDESAIDA"))->AsBCD();
        // SQL Sum over no return lines yields null, which is taken as 0. If 5 left and 3 came
        // back, only MOTIVO changes; if 5 came back, SITUACAO changes as well.
        const TKxDecimal voltou = devolvida->IsNull() ? TKxDecimal::FromInt(0) : devolvida->AsBCD();
        q->Edit();
        // The line changes its situation only when everything that left came back.
        if (saiu == voltou)
            q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(situacao);
        q->FieldByName(QStringLiteral("MOTIVO"))->SetAsString(motivo);
        q->Post();
    } catch (const EKxError& erro) {
        classequipamento::Relanca(QStringLiteral("-Erro de pesquisa na saída de acessórios !"), erro.Message());
    }
}

void TClassEquipamento::AlteraSituacaoEntradaAcessorio(qint64 entradaAcessorio, const QString& situacao)
{
    // Staged like the other operations: a return whose save is rolled back
    // must not leave its accessory lines marked.
    try {
        TKxDataSet* q = AbrePendente(
            QStringLiteral("SELECT PK_ENTRADAACESSORIOITEM, FK_ACESSORIO, QTDEEntrada, FK_PRODUTO, SITUACAO FROM "
                           "MANENTRADAACESSORIOITEM WHERE PK_ENTRADAACESSORIOITEM = :PK_ENTRADAACESSORIOITEM"),
            {{QStringLiteral("PK_ENTRADAACESSORIOITEM"), entradaAcessorio}});
        // Every row the query returns is edited. When no row is returned, nothing is posted and
        // the set simply stays pending.
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(situacao);
            q->Post();
        }
    } catch (const EKxError& erro) {
        classequipamento::Relanca(QStringLiteral("-Erro de pesquisa na entrada de acessórios !"), erro.Message());
    }
}

QString TClassEquipamento::NomeMedidor(const QString& equipamento)
{
    try {
        // The query is freed on every path by the unique_ptr. The catch needs no return after it
        // because Relanca never returns.
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT PK_EQUIPAMENTO, DESCRICAO, MEDIDOR FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = "
                           ":PK_EQUIPAMENTO")));
        q->SetConnection(Connection());
        q->SetParamByName(QStringLiteral("PK_EQUIPAMENTO"), equipamento);
        q->Open();
        return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("MEDIDOR"))->AsString();
    } catch (const EKxError& erro) {
        classequipamento::Relanca(QStringLiteral("-Erro na pesquisa do nome do medidor do equipamento !"), erro.Message());
    }
}

void TClassEquipamento::AtualizaProximaTroca(const QString& equipamento, const QString& produto,
                                            const TKxDecimal& leitura)
{
    Q_UNUSED(produto);
    try {
        TKxDataSet* q = AbrePendente(
            QStringLiteral("SELECT PK_EQUIPAMENTOITEMPREV, FK_PRODUTO, FK_EQUIPAMENTO, QTDEPREVENTIVA, "
                           "QTDEPROXIMATROCA FROM MANEQUIPAMENTOITEMPREV WHERE FK_EQUIPAMENTO = :FK_EQUIPAMENTO"),
            {{QStringLiteral("FK_EQUIPAMENTO"), equipamento}});
        for (q->First(); !q->Eof(); q->Next()) {
            TKxField* intervalo = q->FieldByName(QStringLiteral("QTDEPREVENTIVA"));
            // A null interval counts as 0, which puts the next change at the reading itself. With
            // a reading of 1200 and an interval of 250, QTDEPROXIMATROCA becomes 1450.
            const TKxDecimal passo = intervalo->IsNull() ? TKxDecimal::FromInt(0) : intervalo->AsBCD();
            q->Edit();
            q->FieldByName(QStringLiteral("QTDEPROXIMATROCA"))->SetAsBCD(leitura + passo);
            q->Post();
        }
    } catch (const EKxError& erro) {
        classequipamento::Relanca(QStringLiteral("-Erro na gravação da \"qtde. próxima troca\" de equipamentos !"), erro.Message());
    }
}

void TClassEquipamento::AtualizaHorimetro(const QString& equipamento, const TKxDecimal& leitura)
{
    try {
        // Only the reading is staged. An unknown machine leaves an empty pending set and raises
        // nothing.
        TKxDataSet* q = AbrePendente(
            QStringLiteral("SELECT PK_EQUIPAMENTO, HORIMETROATUAL FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = "
                           ":PK_EQUIPAMENTO"),
            {{QStringLiteral("PK_EQUIPAMENTO"), equipamento}});
        if (q->IsEmpty())
            return;
        q->Edit();
        q->FieldByName(QStringLiteral("HORIMETROATUAL"))->SetAsBCD(leitura);
        q->Post();
    } catch (const EKxError& erro) {
        classequipamento::Relanca(QStringLiteral("-Erro na gravação do horímetro do equipamento !"), erro.Message());
    }
}

bool TClassEquipamento::AutorizaAlteracaoSaida()
{
    // This is the count that the catch below trims back to, so only what this call staged is
    // dropped.
    const int antes = m_pendentes.size();
    const qint64 pedido = ValidQryField(QStringLiteral("FK_PEDIDO"))->AsLargeInt();
    // A linked order refuses the change with a message and false, before anything is staged or
    // queried.
    if (pedido > 0) {
        Mensagem(QStringLiteral("Alteração não permitida !\r\nPedido \"%1\" associado a esta \"Saída\" !").arg(pedido));
        return false;
    }
    try {
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT SEI.fk_equipamento,EEI.FK_SAIDAEQUIPAMENTOITEM, SEI.dataultimofaturamento FROM "
                           "MANSAIDAEQUIPAMENTO SE                   JOIN MANSAIDAEQUIPAMENTOITEM SEI ON "
                           "(SE.PK_SAIDAEQUIPAMENTO=SEI.FK_SAIDAEQUIPAMENTO)               LEFT JOIN "
                           "MANENTRADAEQUIPAMENTOITEM EEI ON (EEI.FK_SAIDAEQUIPAMENTOITEM = "
                           "SEI.PK_SAIDAEQUIPAMENTOITEM)  WHERE SE.PK_SAIDAEQUIPAMENTO = :PK_SAIDAEQUIPAMENTO")));
        q->SetConnection(Connection());
        q->SetParamByName(QStringLiteral("PK_SAIDAEQUIPAMENTO"),
                          ValidQryField(QStringLiteral("PK_SAIDAEQUIPAMENTO"))->AsLargeInt());
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            const qint64 entrada = q->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTOITEM"))->AsLargeInt();
            const bool faturado = !q->FieldByName(QStringLiteral("dataultimofaturamento"))->IsNull();
            // Any item with a return or a billing date refuses the whole exit. The throw is caught
            // below, so the caller gets the authorization prefix followed by ">> -Alteração não
            // permitida !...". Items earlier in the loop already staged to "D" are dropped by the
            // trim: with three items and the third billed, two stagings are undone.
            if (entrada > 0 || faturado)
                throw EKxError(QStringLiteral(
                    "-Alteração não permitida !\r\nExiste entrada associada a esta saída, ou ja existe Faturamento !"));
            AlteraSituacao(q->FieldByName(QStringLiteral("fk_equipamento"))->AsString(),
                           QString::fromLatin1(SituacaoDisponivel));
        }
    } catch (const EKxError& erro) {
        DescartaPendentes(antes);
        classequipamento::Relanca(QStringLiteral("-Erro na \"autorização\" para alteração do registro de saída !"), erro.Message());
    }
    return true;
}

bool TClassEquipamento::AutorizaAlteracaoEntrada(const QDate& dataReferencia)
{
    // This is the count that the refusal and the catch trim back to.
    const int antes = m_pendentes.size();
    const qint64 pedido = ValidQryField(QStringLiteral("FK_PEDIDO"))->AsLargeInt();
    if (pedido > 0) {
        Mensagem(QStringLiteral("Exclusão não permitida !\r\nPedido \"%1\" associado a esta \"Entrada\" !").arg(pedido));
        return false;
    }
    try {
        const qint64 entrada = ValidQryField(QStringLiteral("PK_ENTRADAEQUIPAMENTO"))->AsLargeInt();
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT EEI.FK_EQUIPAMENTO,EEI.PK_ENTRADAEQUIPAMENTOITEM,EEI.FK_SAIDAEQUIPAMENTOITEM, "
                           "SEI.dataultimofaturamento  FROM MANENTRADAEQUIPAMENTOITEM EEI                      "
                           "INNER JOIN mansaidaequipamentoitem sei ON (eei.fk_saidaequipamentoitem = "
                           "sei.pk_saidaequipamentoitem )  WHERE EEI.FK_ENTRADAEQUIPAMENTO = :FK_ENTRADAEQUIPAMENTO")));
        q->SetConnection(Connection());
        q->SetParamByName(QStringLiteral("FK_ENTRADAEQUIPAMENTO"), entrada);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) {
            TKxField* faturado = q->FieldByName(QStringLiteral("dataultimofaturamento"));
            // Billed up to or beyond the return: the return stays.
            if (!faturado->IsNull() && faturado->AsDate() >= dataReferencia) {
                DescartaPendentes(antes);
                return false;
            }
            // Reversing a line stages three things: the machine back to "L", and its exit line's
            // SITUACAO and MOTIVO to "S".
            AlteraSituacao(q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->AsString(),
                           QString::fromLatin1(SituacaoLocado));
            AlteraSituacaoSaidaItem(q->FieldByName(QStringLiteral("FK_SAIDAEQUIPAMENTOITEM"))->AsLargeInt(),
                                    QStringLiteral("S"), QStringLiteral("S"));
        }
        std::unique_ptr<TKxDataSet> acessorios(TKxDataSet::CreateQuery(
            QStringLiteral("SELECT EEI.FK_ACESSORIO,EEI.PK_ENTRADAACESSORIOITEM,EEI.FK_SAIDAACESSORIOITEM  FROM "
                           "MANENTRADAACESSORIOITEM EEI                      WHERE EEI.FK_ENTRADAEQUIPAMENTO = "
                           ":FK_ENTRADAEQUIPAMENTO")));
        acessorios->SetConnection(Connection());
        acessorios->SetParamByName(QStringLiteral("FK_ENTRADAEQUIPAMENTO"), entrada);
        acessorios->Open();
        // Each accessory exit line is staged through AlteraSituacaoSaidaAcessorio, so its SITUACAO
        // changes only when the returned total equals the quantity that left; MOTIVO is staged
        // either way.
        for (acessorios->First(); !acessorios->Eof(); acessorios->Next())
            AlteraSituacaoSaidaAcessorio(acessorios->FieldByName(QStringLiteral("FK_SAIDAACESSORIOITEM"))->AsLargeInt(),
                                         QStringLiteral("S"), QStringLiteral("S"));
    } catch (const EKxError& erro) {
        DescartaPendentes(antes);
        classequipamento::Relanca(QStringLiteral("-Erro na \"autorização\" para alteração do registro de entrada !"), erro.Message());
    }
    return true;
}

void TClassEquipamento::ValidField(const QString& fieldName, bool allFields)
{
    // The base checks run first; the checks below add their errors after them.
    TEntidadeCustom::ValidField(fieldName, allFields);
    const QString nome = fieldName.toUpper();
    // With allFields every check runs. Otherwise only the check whose name matches the upper-cased
    // fieldName runs, so "fk_produto" triggers the product check.
    auto verifica = [&](const char* campo) { return allFields || nome == QLatin1String(campo); };
    auto campo = [&](const char* nomeCampo) { return ValidQryField(QString::fromLatin1(nomeCampo)); };
    // A company that works with preventive items does not require the engine data.
    const bool exigeMotor = !GetConfigGeral()->IsSet(QStringLiteral("EquipOperarItensManPrev"));

    if (verifica("FK_PRODUTO") && classequipamento::Vazio(campo("FK_PRODUTO")))
        AddError(QStringLiteral("Obrigatório informar o campo \"Produto\" do Grupo de Equipamento"),
                 QStringLiteral("FK_PRODUTO"));
    if (verifica("PK_EQUIPAMENTO") && classequipamento::Vazio(campo("PK_EQUIPAMENTO")))
        AddError(QStringLiteral("Obrigatório informar o Campo \"Número do Equipamento\" !"),
                 QStringLiteral("PK_EQUIPAMENTO"));
    if (verifica("DESCRICAO") && classequipamento::Vazio(campo("DESCRICAO")))
        AddError(QStringLiteral("Obrigatório informar o campo \"Descrição\""), QStringLiteral("DESCRICAO"));
    if (verifica("MODELOMAQUINA") && classequipamento::Vazio(campo("MODELOMAQUINA")))
        AddError(QStringLiteral("Obrigatório informar o campo \"Modelo da Máquina\""),
                 QStringLiteral("MODELO MÁQUINA"));
    if (exigeMotor) {
        if (verifica("MODELOMOTOR") && classequipamento::Vazio(campo("MODELOMOTOR")))
            AddError(QStringLiteral("Obrigatório informar o campo \"Modelo do Motor\""), QStringLiteral("MODELO MOTOR"));
        if (verifica("DIMENSAO") && classequipamento::Vazio(campo("DIMENSAO")))
            AddError(QStringLiteral("Obrigatório informar o campo \"Dimensão\""), QStringLiteral("DIMENSÃO"));
        if (verifica("FABRICANTE") && classequipamento::Vazio(campo("FABRICANTE")))
            AddError(QStringLiteral("Obrigatório informar o campo \"Fabricante\""), QStringLiteral("FABRICANTE"));
        if (verifica("POTENCIA") && !classequipamento::AcimaDeZero(campo("POTENCIA")))
            AddError(QStringLiteral("Obrigatório informar o campo \"Potência\""), QStringLiteral("POTENCIA"));
        // The basic value is required only when PADRAOVALORBASICO is "1". Because of the
        // short-circuit, that flag is read only when the basic value is being checked.
        if (verifica("VALORBASICO") && campo("PADRAOVALORBASICO")->AsString() == QLatin1String("1") &&
            !classequipamento::AcimaDeZero(campo("VALORBASICO")))
            AddError(QStringLiteral("Obrigatório informar o campo \"Valor Básico\""), QStringLiteral("VALORBASICO"));
        if (verifica("DATAFABRICACAO") && classequipamento::DataVazia(campo("DATAFABRICACAO")))
            AddError(QStringLiteral("Obrigatório informar o campo \"Data Fabricação\""),
                     QStringLiteral("DATAFABRICACAO"));
    }
    // The situation must be one of "D", "L" or "M" after trimming. An empty value and a value not
    // in the list give different messages.
    if (verifica("FK_SITUACAOEQUIPAMENTO")) {
        const QString situacao = classequipamento::Texto(campo("FK_SITUACAOEQUIPAMENTO")->Value());
        if (situacao.isEmpty())
            AddError(QStringLiteral("Obrigatório informar o campo \"Situação\""),
                     QStringLiteral("FK_SITUACAOEQUIPAMENTO"));
        else if (!QStringList{QStringLiteral("D"), QStringLiteral("L"), QStringLiteral("M")}.contains(situacao))
            AddError(QStringLiteral("\"Situação Inválida\" ! Selecione uma opção da lista !"),
                     QStringLiteral("FK_SITUACAOEQUIPAMENTO"));
    }
    if (verifica("UNIDADECONTROLE")) {
        const QString unidade = classequipamento::Texto(campo("UNIDADECONTROLE")->Value());
        if (unidade.isEmpty())
            AddError(QStringLiteral("Obrigatório informar o campo \"Unidade\""), QStringLiteral("UNIDADECONTROLE"));
        else if (!QStringList{QStringLiteral("HR"), QStringLiteral("HD"), QStringLiteral("KM"), QStringLiteral("HQ"),
                              QStringLiteral("PES")}
                      .contains(unidade))
            AddError(QStringLiteral("\"Unidade Inválida\" ! Selecione uma opção da lista !"),
                     QStringLiteral("UNIDADECONTROLE"));
    }
    // The meter name must match exactly, in upper case: "Horimetro" is refused as not in the list.
    if (verifica("MEDIDOR")) {
        const QString medidor = classequipamento::Texto(campo("MEDIDOR")->Value());
        if (medidor.isEmpty())
            AddError(QStringLiteral("Obrigatório informar o campo \"Medidor\""), QStringLiteral("MEDIDOR"));
        else if (!QStringList{QStringLiteral("HORIMETRO"), QStringLiteral("VELOCIMETRO"), QStringLiteral("CONTADOR")}
                      .contains(medidor))
            AddError(QStringLiteral("\"Medidor Inválido\" ! Selecione uma opção da lista !"),
                     QStringLiteral("MEDIDOR"));
    }
}
