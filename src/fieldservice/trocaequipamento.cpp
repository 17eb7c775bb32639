/*
 * Runs an equipment exchange: a return record (m_entrada) and an exit record (m_saida) are opened
 * together, each with machine and accessory line sets, and every return line is paired with the
 * exit line that replaces it through the FK_ENTRADA…ITEMTROCA columns. Abre or Novo binds and
 * opens all six data sets, Edita puts the return in edit, and the Adiciona…/Exclui… methods stage
 * lines in the cached sets while noting what must be reverted. Grava validates, copies the header
 * onto the exit and applies everything, with equipment situation changes and OS deletions, in one
 * transaction; Exclui removes a whole exchange. LimpaSessao resets the shared session state after
 * saving, cancelling or deleting, and AtualizarTrocas adjusts stored exchanges in bulk.
 */
#include "trocaequipamento.h"

#include "dmman.h"
#include "documentoentradaequipamento.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"

namespace trocaequipamento {

// A null value gives an empty string; anything else is converted to text and trimmed.
QString Texto(const QVariant& valor)
{
    return valor.isNull() ? QString() : kxsql::Text(valor).trimmed();
}

// Null and unparsable values both read as zero. A value that already holds a TKxDecimal is
// returned as it is, and anything else is parsed from its text form.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull())
        return TKxDecimal::FromInt(0);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    if (!TKxDecimal::TryParse(kxsql::Text(valor), &d))
        return TKxDecimal::FromInt(0);
    return d;
}

// A null field reads as zero rather than going through AsBCD.
TKxDecimal Decimal(TKxField* campo)
{
    return campo->IsNull() ? TKxDecimal::FromInt(0) : campo->AsBCD();
}

// The message gets a leading '-'. Grava strips that dash with SemTraco before nesting the message
// in its own error.
[[noreturn]] void Recusa(const QString& mensagem)
{
    throw EKxError(QLatin1Char('-') + mensagem);
}

// Rows of a statement as name → value maps, the names as the list gives them.
QVector<QVariantMap> Linhas(const QString& sql, const QStringList& nomes, const QVariantMap& params = {})
{
    QVector<QVariantMap> out;
    for (const kxsql::TRow& linha : kxsql::Select(TKxConnection::GetDefault(), sql, params)) {
        QVariantMap m;
        // Names pair with columns by position and the loop stops at the shorter of the two. Extra
        // columns are dropped, and names with no column are left out of the map, so T and D then
        // see an invalid value and return an empty string or zero.
        for (int i = 0; i < nomes.size() && i < linha.size(); ++i)
            m.insert(nomes.at(i), linha.value(i));
        out.append(m);
    }
    return out;
}

// An absent name yields an invalid QVariant, which Texto turns into an empty string.
QString T(const QVariantMap& m, const char* nome)
{
    return Texto(m.value(QString::fromLatin1(nome)));
}

// An absent or unparsable value becomes zero.
TKxDecimal D(const QVariantMap& m, const char* nome)
{
    return Decimal(m.value(QString::fromLatin1(nome)));
}

qint64 K(const QVariantMap& m, const char* nome)
{
    return kxsql::Key(m.value(QString::fromLatin1(nome)));
}

// Binds the key to :K and returns the trimmed first column of the first row, or an empty string
// when there is no row.
QString Primeiro(const QString& sql, const QVariant& chave)
{
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(), sql, {{QStringLiteral("K"), chave}});
    return linhas.isEmpty() ? QString() : Texto(linhas.first().value(0));
}

QString Campo(TKxDataSet* q, const char* nome)
{
    return q->FieldByName(QString::fromLatin1(nome))->AsString().trimmed();
}

// A null key reads as 0, and 0 is used throughout as "no key".
qint64 Chave(TKxDataSet* q, const char* nome)
{
    TKxField* f = q->FieldByName(QString::fromLatin1(nome));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

// An empty string is stored as null instead of as empty text.
void PoeTexto(TKxDataSet* q, const char* nome, const QString& valor)
{
    TKxField* f = q->FieldByName(QString::fromLatin1(nome));
    if (valor.isEmpty())
        f->Clear();
    else
        f->SetAsString(valor);
}

// Keys of 0 or below clear the field, so the 0 returned by Chave(), Contrato() or Cliente() for
// "none" is never written as a key.
void PoeChave(TKxDataSet* q, const char* nome, qint64 valor)
{
    TKxField* f = q->FieldByName(QString::fromLatin1(nome));
    if (valor > 0)
        f->SetAsLargeInt(valor);
    else
        f->Clear();
}

// The data set is parented to dono and so is destroyed with it. It is only configured here;
// AbreDados binds its parameter and opens it.
TKxDataSet* Linhas(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TKxDataSet(dono);
    q->Name = QString::fromLatin1(nome);
    q->SetConnection(TKxConnection::GetDefault());
    q->SetCommandText(sql);
    q->SetRefreshCache(true);
    return q;
}

qint64 Empresa()
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

// The first stock place of a product in the session company, its default first.
qint64 PrimeiroLocal(const QString& produto)
{
    // Sorting by ESTOQUEDEFAULT descending puts the default place first, and only places of the
    // session company are joined.
    const auto locais = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT A.PK_LOCALESTOQUE, A.DESCRICAO, A.FK_EMPRESAS,B.FK_PRODUTO, B.ESTOQUEDEFAULT  FROM "
                       "FATLOCALESTOQUE  A, FATPRODLOCALEST B WHERE B.FK_PRODUTO = :P AND A.PK_LOCALESTOQUE = "
                       "B.FK_LOCALESTOQUE AND A.FK_EMPRESAS = :E ORDER BY B.ESTOQUEDEFAULT DESC"),
        {{QStringLiteral("P"), produto}, {QStringLiteral("E"), Empresa()}});
    // Throws when the product has no place, so a caller's later local <= 0 check only catches a
    // non-positive key returned here.
    if (locais.isEmpty())
        trocaequipamento::Recusa(QStringLiteral("Local de estoque não cadastrado para este produto !!!"));
    return kxsql::Key(locais.first().value(0));
}

// The names match the columns of SqlVistaMaquina position by position, because Linhas pairs them
// that way. Changing either list means changing the other.
const QStringList kVistaMaquina{
    QStringLiteral("PK_SAIDAEQUIPAMENTOITEM"), QStringLiteral("FK_PRODUTO"), QStringLiteral("QTDECONTROLEUSADO"),
    QStringLiteral("QTDECONTROLEACUMULADO"), QStringLiteral("FK_CONTRATOSERVICO"), QStringLiteral("FK_CLIFOR"),
    QStringLiteral("FK_EQUIPAMENTO"), QStringLiteral("FK_LOCALESTOQUE"), QStringLiteral("FK_UNIDADEFISICA"),
    QStringLiteral("DESCRICAORED"), QStringLiteral("FK_CONTRATOSERVICOITEM"), QStringLiteral("DATAULTIMOFATURAMENTO"),
    QStringLiteral("CONTROLAHORIMETRO"), QStringLiteral("GERAOSSERVICO")};

// The text ends in a space so callers can append a WHERE clause. The join to FATCONTRATOSERVICO as
// C lets callers filter on the contract's type and status.
QString SqlVistaMaquina()
{
    return QStringLiteral(
        "SELECT V.PK_SAIDAEQUIPAMENTOITEM, V.FK_PRODUTO, V.QTDECONTROLEUSADO, V.QTDECONTROLEACUMULADO, "
        "V.FK_CONTRATOSERVICO, V.FK_CLIFOR, V.FK_EQUIPAMENTO, V.FK_LOCALESTOQUE, V.FK_UNIDADEFISICA, V.DESCRICAORED, "
        "SEI.FK_CONTRATOSERVICOITEM, V.DATAULTIMOFATURAMENTO, V.CONTROLAHORIMETRO, V.GERAOSSERVICO FROM "
        "VIEWSAIDAEQUIPAMENTO V JOIN MANSAIDAEQUIPAMENTOITEM SEI ON (SEI.PK_SAIDAEQUIPAMENTOITEM = "
        "V.PK_SAIDAEQUIPAMENTOITEM) JOIN FATCONTRATOSERVICO C ON (C.PK_CONTRATOSERVICO = V.FK_CONTRATOSERVICO) ");
}

// The exit line row of a returned machine, by its exit line.
QVariantMap VistaMaquina(qint64 saidaItem)
{
    // Only the first row is used. A missing exit line gives an empty map, so its keys read as 0
    // and its quantities as zero.
    const auto linhas = Linhas(SqlVistaMaquina() + QStringLiteral("WHERE V.PK_SAIDAEQUIPAMENTOITEM = :I"),
                               kVistaMaquina, {{QStringLiteral("I"), saidaItem}});
    return linhas.isEmpty() ? QVariantMap() : linhas.first();
}

// Positional names for the columns of SqlVistaAcessorio, in the same order.
const QStringList kVistaAcessorio{
    QStringLiteral("PK_SAIDAACESSORIOITEM"), QStringLiteral("FK_PRODUTO"), QStringLiteral("DESCRICAORED"),
    QStringLiteral("FK_UNIDADEFISICA"), QStringLiteral("FK_CONTRATOSERVICOITEM"), QStringLiteral("FK_LOCALESTOQUE"),
    QStringLiteral("QTDESAIDA"), QStringLiteral("FK_CONTRATOSERVICO"), QStringLiteral("FK_CLIFOR"),
    QStringLiteral("FK_GRUPOPROD")};

// Reads the view directly with no join, so callers filter on the view's own columns. The trailing
// space allows a WHERE clause to be appended.
QString SqlVistaAcessorio()
{
    return QStringLiteral(
        "SELECT PK_SAIDAACESSORIOITEM, FK_PRODUTO, DESCRICAORED, FK_UNIDADEFISICA, FK_CONTRATOSERVICOITEM, "
        "FK_LOCALESTOQUE, QTDESAIDA, FK_CONTRATOSERVICO, FK_CLIFOR, FK_GRUPOPROD FROM VIEWSAIDAACESSORIO ");
}

QVariantMap VistaAcessorio(qint64 saidaAcessorio)
{
    // An empty map when the accessory exit line is not found.
    const auto linhas = Linhas(SqlVistaAcessorio() + QStringLiteral("WHERE PK_SAIDAACESSORIOITEM = :A"),
                               kVistaAcessorio, {{QStringLiteral("A"), saidaAcessorio}});
    return linhas.isEmpty() ? QVariantMap() : linhas.first();
}

// Whether a line data set holds a row whose column has the value.
bool Tem(TKxDataSet* q, const char* coluna, qint64 valor)
{
    // Moves the cursor of q, leaving it on the match or at the end. q must therefore not be the
    // set the caller is iterating or reading from.
    for (q->First(); !q->Eof(); q->Next())
        if (Chave(q, coluna) == valor)
            return true;
    return false;
}

// Compares the trimmed text of the column, so stored padding does not prevent a match.
bool TemTexto(TKxDataSet* q, const char* coluna, const QString& valor)
{
    for (q->First(); !q->Eof(); q->Next())
        if (Campo(q, coluna) == valor)
            return true;
    return false;
}

// Removes one leading dash, if there is one.
QString SemTraco(const QString& texto)
{
    return texto.startsWith(QLatin1Char('-')) ? texto.mid(1) : texto;
}

} // namespace trocaequipamento

namespace tq = trocaequipamento;

// The two headers come from DmMan. The four line sets select all rows of their table by the header
// key parameter, which AbreDados binds. All six sets are owned by this object.
TTrocaEquipamento::TTrocaEquipamento(QObject* owner)
    : QObject(owner)
    , m_entrada(DmMan()->Cria(TdmMan::TConsulta::qManEntradaEquipamento, this))
    , m_saida(DmMan()->Cria(TdmMan::TConsulta::qManSaidaEquipamento, this))
    , m_maquinasEntrada(tq::Linhas(
          this, "qManEntradaEquipamentoItem",
          QStringLiteral("SELECT * FROM MANENTRADAEQUIPAMENTOITEM\r\nWHERE FK_ENTRADAEQUIPAMENTO = :PK_ENTRADAEQUIPAMENTO")))
    , m_maquinasSaida(tq::Linhas(
          this, "qManSaidaEquipamentoItem",
          QStringLiteral("SELECT * FROM MANSAIDAEQUIPAMENTOITEM\r\nWHERE FK_SAIDAEQUIPAMENTO = :PK_SAIDAEQUIPAMENTO")))
    , m_acessoriosEntrada(tq::Linhas(
          this, "qManEntradaAcessorioItem",
          QStringLiteral("SELECT * FROM MANENTRADAACESSORIOITEM\r\nWHERE FK_ENTRADAEQUIPAMENTO = :PK_ENTRADAEQUIPAMENTO")))
    , m_acessoriosSaida(tq::Linhas(
          this, "qManSaidaAcessorioItem",
          QStringLiteral("SELECT * FROM MANSAIDAACESSORIOITEM\r\nWHERE FK_SAIDAEQUIPAMENTO = :PK_SAIDAEQUIPAMENTO")))
    , m_equipamento(TEntidadeCustom::Create<TClassEquipamento>())
    , m_os(TEntidadeCustom::Create<TClassManOS>())
{
}

TTrocaEquipamento::~TTrocaEquipamento() = default;

// 0 when the return set is closed or has no row; every header-derived accessor below depends on
// this.
qint64 TTrocaEquipamento::Chave() const
{
    if (!m_entrada->Active() || m_entrada->IsEmpty())
        return 0;
    return tq::Chave(m_entrada, "PK_ENTRADAEQUIPAMENTO");
}

// The exit-side counterpart of Chave(), giving 0 when m_saida is closed or empty.
qint64 TTrocaEquipamento::ChaveSaida() const
{
    if (!m_saida->Active() || m_saida->IsEmpty())
        return 0;
    return tq::Chave(m_saida, "PK_SAIDAEQUIPAMENTO");
}

// The contract is read only while a return row exists, so it is 0 on a closed or empty set.
qint64 TTrocaEquipamento::Contrato() const
{
    return Chave() > 0 ? tq::Chave(m_entrada, "FK_CONTRATOSERVICO") : 0;
}

qint64 TTrocaEquipamento::Cliente() const
{
    return Chave() > 0 ? tq::Chave(m_entrada, "FK_CLIFOR") : 0;
}

// STATUS '2' blocks deleting return machines and the whole exchange; adding a return line sets it
// to '1'.
QString TTrocaEquipamento::Status() const
{
    return Chave() > 0 ? tq::Campo(m_entrada, "STATUS") : QString();
}

// Only the return header's state counts. The exit header is put in edit by Grava itself.
bool TTrocaEquipamento::EmEdicao() const
{
    return m_entrada->State() == dsEdit || m_entrada->State() == dsInsert;
}

// Drops equipment changes staged but not applied, replaces the OS entity with a fresh one, and
// forgets the deleted lines and the affected accessory exits that the next Grava would have
// processed.
void TTrocaEquipamento::LimpaSessao()
{
    m_equipamento->DescartaAlteracoes();
    m_os = TEntidadeCustom::Create<TClassManOS>();
    m_entradasExcluidas.clear();
    m_saidasExcluidas.clear();
    m_acessoriosAfetados.clear();
}

void TTrocaEquipamento::AbreDados(qint64 entrada, qint64 saida)
{
    // Each set is closed before its parameter is rebound so that Open runs the query with the new
    // key. The return header and its two line sets take the return key.
    for (TKxDataSet* q : {m_entrada, m_maquinasEntrada, m_acessoriosEntrada}) {
        q->Close();
        q->SetParamByName(QStringLiteral("PK_ENTRADAEQUIPAMENTO"), entrada);
        q->Open();
    }
    // The exit header and its two line sets take the exit key.
    for (TKxDataSet* q : {m_saida, m_maquinasSaida, m_acessoriosSaida}) {
        q->Close();
        q->SetParamByName(QStringLiteral("PK_SAIDAEQUIPAMENTO"), saida);
        q->Open();
    }
}

void TTrocaEquipamento::Abre(qint64 entrada)
{
    // Session state is cleared first so nothing staged for the previous exchange carries over.
    LimpaSessao();
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT FK_SAIDAEQUIPAMENTOTROCA FROM MANENTRADAEQUIPAMENTO WHERE "
                                                     "PK_ENTRADAEQUIPAMENTO = :E"),
                                      {{QStringLiteral("E"), entrada}});
    // The exit linked to the return is read from the database, not from any open set.
    const qint64 saida = linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(0));
    // A missing key or one of 0 or below is bound as -1.
    AbreDados(entrada > 0 ? entrada : -1, saida > 0 ? saida : -1);
}

void TTrocaEquipamento::Novo()
{
    // Abre(-1) finds no linked exit, so both sides open on -1 before the new headers are inserted.
    Abre(-1);
    m_entrada->Insert();
    m_saida->Insert();
    tq::PoeChave(m_saida, "FK_EMPRESAS", tq::Empresa());
    tq::PoeChave(m_entrada, "FK_EMPRESAS", tq::Empresa());
    // ChaveSaida() is read right after the exit insert, so the link holds whatever key the fresh
    // exit row carries at that moment.
    tq::PoeChave(m_entrada, "FK_SAIDAEQUIPAMENTOTROCA", ChaveSaida());
}

void TTrocaEquipamento::Edita()
{
    // Only an open, saved exchange can be edited; a second call while already editing does
    // nothing.
    if (Chave() <= 0)
        tq::Recusa(QStringLiteral("Nenhuma troca selecionada."));
    if (!EmEdicao())
        m_entrada->Edit();
}

void TTrocaEquipamento::ExigeEdicao() const
{
    if (!EmEdicao())
        tq::Recusa(QStringLiteral("A troca não está em edição."));
}

void TTrocaEquipamento::Cancela()
{
    // Pending header edits or inserts are cancelled before the cached updates of every open set
    // are discarded.
    for (TKxDataSet* q : {m_entrada, m_saida})
        if (q->State() == dsEdit || q->State() == dsInsert)
            q->Cancel();
    for (TKxDataSet* q : {m_entrada, m_saida, m_maquinasEntrada, m_maquinasSaida, m_acessoriosEntrada,
                          m_acessoriosSaida})
        if (q->Active())
            q->CancelUpdates();
    LimpaSessao();
}

void TTrocaEquipamento::GravaSaidaTroca(qint64 saida)
{
    // While editing, the link is only set on the field and is saved with Grava. Otherwise it is
    // written to the database at once for the current return key.
    if (EmEdicao()) {
        tq::PoeChave(m_entrada, "FK_SAIDAEQUIPAMENTOTROCA", saida);
        return;
    }
    kxsql::Exec(TKxConnection::GetDefault(),
                QStringLiteral("Update ManEntradaEquipamento Set Fk_SaidaEquipamentoTroca = :S Where "
                               "PK_EntradaEquipamento = :E"),
                {{QStringLiteral("S"), saida}, {QStringLiteral("E"), Chave()}});
}

void TTrocaEquipamento::ValidaHorimetroTroca(const QString& equipamento, const TKxDecimal& leitura)
{
    const auto maquinas = kxsql::Select(TKxConnection::GetDefault(),
                                        QStringLiteral("SELECT CONTROLAHORIMETRO, HORIMETROATUAL FROM MANEQUIPAMENTO "
                                                       "WHERE PK_EQUIPAMENTO = :E"),
                                        {{QStringLiteral("E"), equipamento}});
    // Only machines flagged CONTROLAHORIMETRO '1' are checked; an unknown machine passes without a
    // check.
    if (maquinas.isEmpty() || tq::Texto(maquinas.first().value(0)) != QLatin1String("1"))
        return;
    // The reading must be positive and must not be below the stored HORIMETROATUAL. For example,
    // with a stored 1200, a reading of 1150 is refused and 1200 is accepted.
    if (!(leitura > TKxDecimal::FromInt(0)))
        tq::Recusa(QStringLiteral("Informe o horimetro."));
    if (leitura < tq::Decimal(maquinas.first().value(1)))
        tq::Recusa(QStringLiteral("Horimetro atual MENOR que o informado, Verifique."));
}

QDate TTrocaEquipamento::DataUltimoFaturamentoSaidas(qint64 contrato)
{
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("Select Max(v.dataultimofaturamento) from ViewSaidaEquipamento v  "
                                                     "where v.fk_contratoservico = :C"),
                                      {{QStringLiteral("C"), contrato}});
    // No exit or no billing date for the contract gives an invalid QDate. Grava and
    // AtualizarTrocas both read that as "nothing to adjust".
    if (linhas.isEmpty() || linhas.first().value(0).isNull())
        return QDate();
    return linhas.first().value(0).toDate();
}

qint64 TTrocaEquipamento::AdicionaEntradaMaquina(const QString& equipamento, const TKxDecimal& leitura,
                                                 qint64 localEstoque)
{
    // The machine must sit on an exit line of a type 'C' contract with status 5, in situation 'S',
    // active and in the session company.
    ExigeEdicao();
    const QString numero = equipamento.trimmed();
    if (numero.isEmpty())
        tq::Recusa(QStringLiteral("Obrigatório informar o campo \"Código do Equipamento\" !"));
    QString sql = tq::SqlVistaMaquina() +
                  QStringLiteral("WHERE C.TIPOCONTRATOSERVICO = 'C' AND C.FK_STATUSCONTRATOSERVICO = 5 AND V.SITUACAO "
                                 "= 'S' AND V.FK_EMPRESAS = :EMP AND V.FK_EQUIPAMENTO = :Q AND V.ATIVO = '1'");
    QVariantMap params{{QStringLiteral("EMP"), tq::Empresa()}, {QStringLiteral("Q"), numero}};
    // Contrato() and Cliente() come from the return header, which the first added line fills
    // below. Every later line must therefore belong to the same contract and client.
    if (Contrato() > 0) {
        sql += QStringLiteral(" AND V.FK_CONTRATOSERVICO = :C");
        params.insert(QStringLiteral("C"), Contrato());
    }
    if (Cliente() > 0) {
        sql += QStringLiteral(" AND V.FK_CLIFOR = :F");
        params.insert(QStringLiteral("F"), Cliente());
    }
    // Ordering by exit line descending makes the most recent exit line of that machine the one
    // returned.
    const auto vistas = tq::Linhas(sql + QStringLiteral(" ORDER BY V.PK_SAIDAEQUIPAMENTOITEM DESC"),
                                                 tq::kVistaMaquina, params);
    if (vistas.isEmpty())
        tq::Recusa(QStringLiteral("Equipamento \"%1\" não está com o cliente em contrato ativo !").arg(numero));
    const QVariantMap v = vistas.first();
    const qint64 saidaItem = tq::K(v, "PK_SAIDAEQUIPAMENTOITEM");
    // The same exit line cannot be returned twice within one exchange.
    if (tq::Tem(m_maquinasEntrada, "FK_SAIDAEQUIPAMENTOITEM", saidaItem))
        tq::Recusa(QStringLiteral("Equipamento já lançado na Troca !"));
    // The reading is only checked here; the save writes it with the rest.
    if (tq::T(v, "CONTROLAHORIMETRO") == QLatin1String("1"))
        ValidaHorimetroTroca(numero, leitura);
    // An explicit place wins; otherwise the machine goes back to the place its exit line used.
    const qint64 local = localEstoque > 0 ? localEstoque : tq::K(v, "FK_LOCALESTOQUE");
    if (local <= 0)
        tq::Recusa(QStringLiteral("Obrigatório informar o campo \"Local de Estoque\" !"));

    // The header takes its contract and client from the line, which narrows every later search.
    tq::PoeChave(m_entrada, "FK_CONTRATOSERVICO", tq::K(v, "FK_CONTRATOSERVICO"));
    tq::PoeChave(m_entrada, "FK_CLIFOR", tq::K(v, "FK_CLIFOR"));
    // STATUS is set to '1' on every added machine, even when it held another value.
    m_entrada->FieldByName(QStringLiteral("STATUS"))->SetAsString(QStringLiteral("1"));
    TKxDataSet* q = m_maquinasEntrada;
    q->Insert();
    tq::PoeChave(q, "FK_ENTRADAEQUIPAMENTO", Chave());
    tq::PoeChave(q, "FK_SAIDAEQUIPAMENTOITEM", saidaItem);
    q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(numero);
    tq::PoeTexto(q, "FK_PRODUTO", tq::T(v, "FK_PRODUTO"));
    tq::PoeTexto(q, "FK_UNIDADEFISICA", tq::T(v, "FK_UNIDADEFISICA"));
    q->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->SetAsLargeInt(local);
    // Grava reads this reading back to check the meter again and to update it on the machine.
    q->FieldByName(QStringLiteral("QTDECONTROLEENTRADA"))->SetAsBCD(leitura);
    q->FieldByName(QStringLiteral("MOTIVO"))->SetAsString(QStringLiteral("T"));
    q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("E"));
    q->Post();
    // Returns the line key as the set holds it after Post; callers pass it to AdicionaSaidaMaquina
    // and the Exclui methods.
    return tq::Chave(q, "PK_ENTRADAEQUIPAMENTOITEM");
}

qint64 TTrocaEquipamento::AdicionaSaidaMaquina(qint64 linhaEntrada, const QString& equipamento,
                                               const TKxDecimal& leitura, qint64 localEstoque)
{
    ExigeEdicao();
    // Locate makes the return line current; its exit line and product are read before Tem moves
    // the cursor of another set.
    if (!m_maquinasEntrada->Locate(QStringLiteral("PK_ENTRADAEQUIPAMENTOITEM"), linhaEntrada))
        tq::Recusa(QStringLiteral("Informe primeiro o equipamento de \"Entrada\"."));
    const qint64 saidaItem = tq::Chave(m_maquinasEntrada, "FK_SAIDAEQUIPAMENTOITEM");
    const QString produto = tq::Campo(m_maquinasEntrada, "FK_PRODUTO");
    // A return line can be paired with only one replacement.
    if (tq::Tem(m_maquinasSaida, "FK_ENTRADAEQUIPAMENTOITEMTROCA", linhaEntrada))
        tq::Recusa(QStringLiteral("Equipamento de \"Saída\" já informado para esta entrada !"));
    const QString numero = equipamento.trimmed();
    if (numero.isEmpty())
        tq::Recusa(QStringLiteral("Obrigatório informar o campo \"Código do Equipamento\" !"));
    // The replacement must be the same product as the returned machine, in situation 'D', active
    // and in the session company.
    const auto maquinas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT PK_EQUIPAMENTO, FK_PRODUTO FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = :Q AND "
                       "FK_SITUACAOEQUIPAMENTO = 'D' AND FK_PRODUTO = :P AND FK_EMPRESAS = :E AND ATIVO = '1'"),
        {{QStringLiteral("Q"), numero}, {QStringLiteral("P"), produto}, {QStringLiteral("E"), tq::Empresa()}});
    // A machine already placed on an exit line of this exchange counts as unavailable too.
    if (maquinas.isEmpty() || tq::TemTexto(m_maquinasSaida, "FK_EQUIPAMENTO", numero))
        tq::Recusa(QStringLiteral("Equipamento \"%1\" não está disponível para a troca !").arg(numero));
    // Without an explicit place, PrimeiroLocal picks the product's default place or throws.
    const qint64 local = localEstoque > 0 ? localEstoque : tq::PrimeiroLocal(produto);
    if (local <= 0)
        tq::Recusa(QStringLiteral("Obrigatório informar o campo \"Local de Estoque\" !"));
    if (!(leitura > TKxDecimal::FromInt(0)))
        tq::Recusa(QStringLiteral("Obrigatório informar o campo \"Quantidade de Controle de Saída\" !"));
    // The returned machine's exit line supplies the meter carry-over and the contract item. If
    // that line is missing, both are zero or cleared.
    const QVariantMap v = tq::VistaMaquina(saidaItem);
    // The unit is the product's sale unit, looked up by the product read from MANEQUIPAMENTO.
    const QString unidade = tq::Primeiro(QStringLiteral("SELECT FK_UNIDADEVENDA FROM FATPRODUTO WHERE PK_PRODUTO = :K"),
                                     tq::Texto(maquinas.first().value(1)));

    TKxDataSet* q = m_maquinasSaida;
    q->Insert();
    tq::PoeChave(q, "FK_SAIDAEQUIPAMENTO", ChaveSaida());
    q->FieldByName(QStringLiteral("FK_EQUIPAMENTO"))->SetAsString(numero);
    tq::PoeTexto(q, "FK_PRODUTO", produto);
    tq::PoeTexto(q, "FK_UNIDADEFISICA", unidade);
    q->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->SetAsLargeInt(local);
    q->FieldByName(QStringLiteral("QTDECONTROLESAIDA"))->SetAsBCD(leitura);
    // The meter the client used on the machine that came back carries over.
    q->FieldByName(QStringLiteral("QTDECONTROLEACUMULADO"))
        ->SetAsBCD(tq::D(v, "QTDECONTROLEACUMULADO") + tq::D(v, "QTDECONTROLEUSADO"));
    tq::PoeChave(q, "FK_CONTRATOSERVICOITEM", tq::K(v, "FK_CONTRATOSERVICOITEM"));
    q->FieldByName(QStringLiteral("MOTIVO"))->SetAsString(QStringLiteral("T"));
    q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("S"));
    // Pairs the exit with its return line; ValidaTroca and RemoveSaidaPareada both rely on this
    // column.
    tq::PoeChave(q, "FK_ENTRADAEQUIPAMENTOITEMTROCA", linhaEntrada);
    q->Post();
    return tq::Chave(q, "PK_SAIDAEQUIPAMENTOITEM");
}

qint64 TTrocaEquipamento::AdicionaEntradaAcessorio(qint64 saidaAcessorio, const TKxDecimal& quantidade,
                                                   qint64 localEstoque)
{
    ExigeEdicao();
    if (saidaAcessorio <= 0)
        tq::Recusa(QStringLiteral("Obrigatório informar o Código do Acessório de entrada !"));
    // The same contract conditions as for machines, here applied to the accessory exit line given
    // by key.
    QString sql = tq::SqlVistaAcessorio() +
                  QStringLiteral("WHERE TIPOCONTRATOSERVICO = 'C' AND FK_STATUSCONTRATOSERVICO = 5 AND SITUACAO = "
                                 "'S' AND FK_EMPRESAS = :EMP AND PK_SAIDAACESSORIOITEM = :A");
    QVariantMap params{{QStringLiteral("EMP"), tq::Empresa()}, {QStringLiteral("A"), saidaAcessorio}};
    if (Contrato() > 0) {
        sql += QStringLiteral(" AND FK_CONTRATOSERVICO = :C");
        params.insert(QStringLiteral("C"), Contrato());
    }
    if (Cliente() > 0) {
        sql += QStringLiteral(" AND FK_CLIFOR = :F");
        params.insert(QStringLiteral("F"), Cliente());
    }
    const auto vistas = tq::Linhas(sql, tq::kVistaAcessorio, params);
    if (vistas.isEmpty())
        tq::Recusa(QStringLiteral("Acessório não está com o cliente em contrato ativo !"));
    const QVariantMap v = vistas.first();
    // Without an explicit place, the accessory goes back to the place of its exit line.
    const qint64 local = localEstoque > 0 ? localEstoque : tq::K(v, "FK_LOCALESTOQUE");
    if (local <= 0)
        tq::Recusa(QStringLiteral("Obrigatório informar o Código Local de Estoque na entrada do acessório!"));
    if (!(quantidade > TKxDecimal::FromInt(0)))
        tq::Recusa(QStringLiteral("Obrigatório informar a qtde de acessório p/ entrada !"));
    // What already came back of that exit line, stored or in hand, counts too.
    const auto voltas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT COALESCE(SUM(QTDEENTRADA), 0) FROM MANENTRADAACESSORIOITEM "
                                                     "WHERE FK_SAIDAACESSORIOITEM = :A"),
                                      {{QStringLiteral("A"), saidaAcessorio}});
    TKxDecimal voltou = voltas.isEmpty() ? TKxDecimal::FromInt(0) : tq::Decimal(voltas.first().value(0));
    // Only lines inserted in this session are added, since stored ones are already in the database
    // sum.
    for (m_acessoriosEntrada->First(); !m_acessoriosEntrada->Eof(); m_acessoriosEntrada->Next())
        if (tq::Chave(m_acessoriosEntrada, "FK_SAIDAACESSORIOITEM") == saidaAcessorio &&
            m_acessoriosEntrada->UpdateStatus() == usInserted)
            voltou = voltou + tq::Decimal(m_acessoriosEntrada->FieldByName(QStringLiteral("QTDEENTRADA")));
    // For example, 10 went out, 4 came back in stored lines and 3 in a pending line, leaving 3; a
    // quantity of 4 is refused, 3 is accepted.
    if (quantidade > tq::D(v, "QTDESAIDA") - voltou)
        tq::Recusa(QStringLiteral("Qtde de entrada esta sendo maior que qtde da saida anterior."));

    tq::PoeChave(m_entrada, "FK_CONTRATOSERVICO", tq::K(v, "FK_CONTRATOSERVICO"));
    tq::PoeChave(m_entrada, "FK_CLIFOR", tq::K(v, "FK_CLIFOR"));
    // Unlike the machine path, an existing STATUS is kept.
    if (m_entrada->FieldByName(QStringLiteral("STATUS"))->IsNull())
        m_entrada->FieldByName(QStringLiteral("STATUS"))->SetAsString(QStringLiteral("1"));
    TKxDataSet* q = m_acessoriosEntrada;
    q->Insert();
    tq::PoeChave(q, "FK_ENTRADAEQUIPAMENTO", Chave());
    tq::PoeChave(q, "FK_SAIDAACESSORIOITEM", saidaAcessorio);
    // FK_ACESSORIO and FK_PRODUTO both receive the exit line's product.
    tq::PoeTexto(q, "FK_ACESSORIO", tq::T(v, "FK_PRODUTO"));
    tq::PoeTexto(q, "FK_PRODUTO", tq::T(v, "FK_PRODUTO"));
    tq::PoeTexto(q, "FK_UNIDADEFISICA", tq::T(v, "FK_UNIDADEFISICA"));
    q->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->SetAsLargeInt(local);
    q->FieldByName(QStringLiteral("QTDEENTRADA"))->SetAsBCD(quantidade);
    q->FieldByName(QStringLiteral("MOTIVO"))->SetAsString(QStringLiteral("T"));
    q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("E"));
    q->Post();
    // Grava recomputes the situation of every exit line recorded here.
    m_acessoriosAfetados.insert(saidaAcessorio);
    return tq::Chave(q, "PK_ENTRADAACESSORIOITEM");
}

qint64 TTrocaEquipamento::AdicionaSaidaAcessorio(qint64 linhaEntrada, const QString& produto,
                                                 const TKxDecimal& quantidade, qint64 localEstoque)
{
    ExigeEdicao();
    if (!m_acessoriosEntrada->Locate(QStringLiteral("PK_ENTRADAACESSORIOITEM"), linhaEntrada))
        tq::Recusa(QStringLiteral("Informe primeiro o acessório de \"Entrada\"."));
    // The returned quantity must be matched exactly by the replacement further down.
    const TKxDecimal entrou = tq::Decimal(m_acessoriosEntrada->FieldByName(QStringLiteral("QTDEENTRADA")));
    // The view row of the returned accessory's exit line supplies its product, group and contract
    // item.
    const QVariantMap v = tq::VistaAcessorio(tq::Chave(m_acessoriosEntrada, "FK_SAIDAACESSORIOITEM"));
    const QString produtoEntrada = tq::T(v, "FK_PRODUTO");
    if (tq::Tem(m_acessoriosSaida, "FK_ENTRADAACESSORIOITEMTROCA", linhaEntrada))
        tq::Recusa(QStringLiteral("Acessório de \"Saída\" já informado para esta entrada !"));
    const QString codigo = produto.trimmed();
    if (codigo.isEmpty())
        tq::Recusa(QStringLiteral("Obrigatório informar o Código Acessório de saída !"));
    const auto produtos = kxsql::Select(TKxConnection::GetDefault(),
                                        QStringLiteral("SELECT PK_PRODUTO, FK_GRUPOPROD, FK_UNIDADEVENDA FROM FATPRODUTO "
                                                       "WHERE PK_PRODUTO = :P"),
                                        {{QStringLiteral("P"), codigo}});
    if (produtos.isEmpty())
        tq::Recusa(QStringLiteral("Produto \"%1\" não cadastrado !").arg(codigo));
    const qint64 grupo = tq::K(v, "FK_GRUPOPROD");
    // When the returned accessory has a group, the replacement must be in that same group; a group
    // of 0 skips the check.
    if (grupo > 0 && kxsql::Key(produtos.first().value(1)) != grupo)
        tq::Recusa(QStringLiteral("Produto \"%1\" não é do grupo do acessório de entrada !").arg(codigo));
    // Without an explicit place, the default comes from the returned accessory's product
    // (produtoEntrada), not from codigo.
    const qint64 local = localEstoque > 0 ? localEstoque : tq::PrimeiroLocal(produtoEntrada);
    if (local <= 0)
        tq::Recusa(QStringLiteral("Obrigatório informar o Localde Estoque na saída do acessório!"));
    if (!(quantidade > TKxDecimal::FromInt(0)))
        tq::Recusa(QStringLiteral("Obrigatório informar a qtde de acessório p/ saída !"));
    // For example, if 3 came back then exactly 3 must go out; 2 or 4 is refused.
    if (quantidade != entrou)
        tq::Recusa(QStringLiteral("Qtde saida diferente da quantidade de entrada!"));

    TKxDataSet* q = m_acessoriosSaida;
    q->Insert();
    tq::PoeChave(q, "FK_SAIDAEQUIPAMENTO", ChaveSaida());
    tq::PoeTexto(q, "FK_ACESSORIO", codigo);
    tq::PoeTexto(q, "FK_PRODUTO", codigo);
    tq::PoeTexto(q, "FK_UNIDADEFISICA", tq::Texto(produtos.first().value(2)));
    q->FieldByName(QStringLiteral("FK_LOCALESTOQUE"))->SetAsLargeInt(local);
    q->FieldByName(QStringLiteral("QTDESAIDA"))->SetAsBCD(quantidade);
    tq::PoeChave(q, "FK_CONTRATOSERVICOITEM", tq::K(v, "FK_CONTRATOSERVICOITEM"));
    q->FieldByName(QStringLiteral("MOTIVO"))->SetAsString(QStringLiteral("T"));
    q->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("S"));
    tq::PoeChave(q, "FK_ENTRADAACESSORIOITEMTROCA", linhaEntrada);
    q->Post();
    return tq::Chave(q, "PK_SAIDAACESSORIOITEM");
}

void TTrocaEquipamento::RemoveSaidaPareada(const char* tabela, qint64 linhaEntrada)
{
    // "MAQUINA" selects the machine sets; any other text selects the accessory sets.
    const bool maquina = QLatin1String(tabela) == QLatin1String("MAQUINA");
    TKxDataSet* q = maquina ? m_maquinasSaida : m_acessoriosSaida;
    const char* coluna = maquina ? "FK_ENTRADAEQUIPAMENTOITEMTROCA" : "FK_ENTRADAACESSORIOITEMTROCA";
    q->First();
    // The loop advances only when it keeps a row and relies on Delete to leave the cursor on the
    // following one.
    while (!q->Eof()) {
        if (tq::Chave(q, coluna) != linhaEntrada) {
            q->Next();
            continue;
        }
        // Only stored machine exits are noted, so Grava can set those machines back to available.
        // Accessory exits note nothing.
        if (maquina && q->UpdateStatus() != usInserted)
            m_saidasExcluidas.append(tq::Campo(q, "FK_EQUIPAMENTO"));
        q->Delete();
    }
}

void TTrocaEquipamento::ExcluiEntradaMaquina(qint64 linha)
{
    ExigeEdicao();
    // STATUS is read from the open return header.
    if (Status() == QLatin1String("2"))
        tq::Recusa(QStringLiteral("Exclusão não permitida, ORE já gerada."));
    if (!m_maquinasEntrada->Locate(QStringLiteral("PK_ENTRADAEQUIPAMENTOITEM"), linha))
        tq::Recusa(QStringLiteral("Ítem %1 não pertence a esta troca !").arg(linha));
    // Stored lines keep the machine, its exit line and its OS. Grava then sets the machine back to
    // locado, sets the exit line back to 'S', and deletes the OS when its key is positive. Pending
    // inserts need none of that.
    if (m_maquinasEntrada->UpdateStatus() != usInserted)
        m_entradasExcluidas.append({tq::Campo(m_maquinasEntrada, "FK_EQUIPAMENTO"),
                                    tq::Chave(m_maquinasEntrada, "FK_SAIDAEQUIPAMENTOITEM"),
                                    tq::Chave(m_maquinasEntrada, "FK_OS")});
    m_maquinasEntrada->Delete();
    // Deleting a return also drops the replacement paired with it.
    RemoveSaidaPareada("MAQUINA", linha);
}

void TTrocaEquipamento::ExcluiSaidaMaquina(qint64 linha)
{
    ExigeEdicao();
    if (!m_maquinasSaida->Locate(QStringLiteral("PK_SAIDAEQUIPAMENTOITEM"), linha))
        tq::Recusa(QStringLiteral("Ítem %1 não pertence a esta troca !").arg(linha));
    // Only a stored exit needs its machine set back to available. The return line stays, so
    // ValidaTroca will demand a new replacement for it.
    if (m_maquinasSaida->UpdateStatus() != usInserted)
        m_saidasExcluidas.append(tq::Campo(m_maquinasSaida, "FK_EQUIPAMENTO"));
    m_maquinasSaida->Delete();
}

void TTrocaEquipamento::ExcluiEntradaAcessorio(qint64 linha)
{
    ExigeEdicao();
    if (!m_acessoriosEntrada->Locate(QStringLiteral("PK_ENTRADAACESSORIOITEM"), linha))
        tq::Recusa(QStringLiteral("Ítem %1 não pertence a esta troca !").arg(linha));
    // Noted whether or not the line was stored, so Grava recomputes that exit line's situation.
    m_acessoriosAfetados.insert(tq::Chave(m_acessoriosEntrada, "FK_SAIDAACESSORIOITEM"));
    m_acessoriosEntrada->Delete();
    RemoveSaidaPareada("ACESSORIO", linha);
}

void TTrocaEquipamento::ExcluiSaidaAcessorio(qint64 linha)
{
    ExigeEdicao();
    if (!m_acessoriosSaida->Locate(QStringLiteral("PK_SAIDAACESSORIOITEM"), linha))
        tq::Recusa(QStringLiteral("Ítem %1 não pertence a esta troca !").arg(linha));
    // Nothing is noted for an accessory exit line.
    m_acessoriosSaida->Delete();
}

void TTrocaEquipamento::ValidaTroca()
{
    TKxField* data = m_entrada->FieldByName(QStringLiteral("DATAENTRADA"));
    if (data->IsNull())
        tq::Recusa(QStringLiteral("Obrigatório informar a data da troca\" !"));
    if (tq::Campo(m_entrada, "MOTORISTA").isEmpty())
        tq::Recusa(QStringLiteral("Obrigatório informar o campo \"Motorista\" !"));
    // At least one returned machine or accessory is required.
    if (m_maquinasEntrada->IsEmpty() && m_acessoriosEntrada->IsEmpty())
        tq::Recusa(QStringLiteral("Informe uma entrada de equipamento ou acessório.\" !"));
    // Every line that came back has the one that went out in its place.
    for (m_maquinasEntrada->First(); !m_maquinasEntrada->Eof(); m_maquinasEntrada->Next())
        if (!tq::Tem(m_maquinasSaida, "FK_ENTRADAEQUIPAMENTOITEMTROCA",
                 tq::Chave(m_maquinasEntrada, "PK_ENTRADAEQUIPAMENTOITEM")))
            tq::Recusa(QStringLiteral("É obrigatório informar o equipamento de \"Saída\" "));
    for (m_acessoriosEntrada->First(); !m_acessoriosEntrada->Eof(); m_acessoriosEntrada->Next())
        if (!tq::Tem(m_acessoriosSaida, "FK_ENTRADAACESSORIOITEMTROCA",
                 tq::Chave(m_acessoriosEntrada, "PK_ENTRADAACESSORIOITEM")))
            tq::Recusa(QStringLiteral("É obrigatório informar o acessório de \"Saída\" "));
    // An exit line whose return line is gone has nothing to replace.
    for (m_maquinasSaida->First(); !m_maquinasSaida->Eof(); m_maquinasSaida->Next())
        if (!tq::Tem(m_maquinasEntrada, "PK_ENTRADAEQUIPAMENTOITEM",
                 tq::Chave(m_maquinasSaida, "FK_ENTRADAEQUIPAMENTOITEMTROCA")))
            tq::Recusa(QStringLiteral("Equipamento de \"Saída\" sem o equipamento de \"Entrada\" que substitui !"));
}

void TTrocaEquipamento::Grava()
{
    // With no header in edit or insert and no cached change in any open set, Grava returns without
    // validating or writing anything.
    bool alterada = EmEdicao() || m_saida->State() == dsInsert || m_saida->State() == dsEdit;
    for (TKxDataSet* q : {m_entrada, m_saida, m_maquinasEntrada, m_maquinasSaida, m_acessoriosEntrada,
                          m_acessoriosSaida})
        alterada = alterada || (q->Active() && q->ChangeCount() > 0);
    if (!alterada)
        return;
    ValidaTroca();
    TKxConnection* conexao = m_entrada->Connection();
    const QDate data = m_entrada->FieldByName(QStringLiteral("DATAENTRADA"))->AsDate();
    // The contract's latest billing date is read before any write.
    const QDate ultimo = DataUltimoFaturamentoSaidas(Contrato());

    // What the save stages, worked out from the lines in hand.
    struct TLeitura {
        QString Equipamento;
        TKxDecimal Leitura;
    };
    QVector<qint64> saidasDevolvidas;
    QVector<TLeitura> leituras;
    QStringList novas;
    // Only return lines inserted in this session stage exit-line and meter updates.
    for (m_maquinasEntrada->First(); !m_maquinasEntrada->Eof(); m_maquinasEntrada->Next()) {
        if (m_maquinasEntrada->UpdateStatus() != usInserted)
            continue;
        const QString equipamento = tq::Campo(m_maquinasEntrada, "FK_EQUIPAMENTO");
        const TKxDecimal leitura = tq::Decimal(m_maquinasEntrada->FieldByName(QStringLiteral("QTDECONTROLEENTRADA")));
        // Read again: another exchange or return may have moved the meter since.
        ValidaHorimetroTroca(equipamento, leitura);
        // Each of these exit lines is set to 'E' with reason 'T' inside the transaction.
        saidasDevolvidas.append(tq::Chave(m_maquinasEntrada, "FK_SAIDAEQUIPAMENTOITEM"));
        // Only machines flagged for hour metering get their meter updated.
        if (tq::Primeiro(QStringLiteral("SELECT CONTROLAHORIMETRO FROM MANEQUIPAMENTO WHERE PK_EQUIPAMENTO = :K"),
                     equipamento) == QLatin1String("1"))
            leituras.append({equipamento, leitura});
    }
    // Replacement machines inserted in this session become locado.
    for (m_maquinasSaida->First(); !m_maquinasSaida->Eof(); m_maquinasSaida->Next())
        if (m_maquinasSaida->UpdateStatus() == usInserted)
            novas.append(tq::Campo(m_maquinasSaida, "FK_EQUIPAMENTO"));

    if (EmEdicao())
        m_entrada->Post();
    // The exit header is always rewritten from the return header.
    if (m_saida->State() != dsInsert && m_saida->State() != dsEdit)
        m_saida->Edit();
    // The exit date is the return date at midnight; the time is copied separately from
    // HORAENTRADA.
    m_saida->FieldByName(QStringLiteral("DATASAIDA"))->SetAsDateTime(QDateTime(data, QTime(0, 0)));
    tq::PoeTexto(m_saida, "HORASAIDA", tq::Campo(m_entrada, "HORAENTRADA"));
    tq::PoeTexto(m_saida, "MOTORISTA", tq::Campo(m_entrada, "MOTORISTA"));
    tq::PoeChave(m_saida, "FK_CONTRATOSERVICO", Contrato());
    tq::PoeChave(m_saida, "FK_CLIFOR", Cliente());
    tq::PoeChave(m_saida, "FK_EMPRESAS", tq::Chave(m_entrada, "FK_EMPRESAS"));
    // Dated before the contract's latest billing: the new exit counts as billed up to it.
    TKxField* faturamento = m_saida->FieldByName(QStringLiteral("DATAULTIMOFATURAMENTO"));
    // For example, a return on the 10th with billing up to the 15th stores the 15th. On or after
    // the 15th, or with no billing date, the field is cleared.
    if (ultimo.isValid() && data < ultimo)
        faturamento->SetAsDateTime(QDateTime(ultimo, QTime(0, 0)));
    else
        faturamento->Clear();
    m_saida->Post();

    // Every staged entity change and cached update below is applied inside this transaction.
    TKxTransacao tx(conexao);
    try {
        // Changes staged earlier are dropped and the OS entity renewed, so only what this save
        // stages is applied.
        m_equipamento->DescartaAlteracoes();
        m_os = TEntidadeCustom::Create<TClassManOS>();
        for (const TMaquinaExcluida& e : std::as_const(m_entradasExcluidas)) {
            m_equipamento->AlteraSituacao(e.Equipamento, QString::fromLatin1(TClassEquipamento::SituacaoLocado));
            if (e.SaidaItem > 0)
                m_equipamento->AlteraSituacaoSaidaItem(e.SaidaItem, QStringLiteral("S"), QStringLiteral("S"));
            if (e.OS > 0)
                m_os->ExcluiOS(e.OS);
        }
        for (const QString& equipamento : std::as_const(m_saidasExcluidas))
            m_equipamento->AlteraSituacao(equipamento, QString::fromLatin1(TClassEquipamento::SituacaoDisponivel));
        for (const qint64 saida : std::as_const(saidasDevolvidas))
            m_equipamento->AlteraSituacaoSaidaItem(saida, QStringLiteral("E"), QStringLiteral("T"));
        for (const TLeitura& l : std::as_const(leituras))
            m_equipamento->AtualizaHorimetro(l.Equipamento, l.Leitura);
        for (const QString& equipamento : std::as_const(novas))
            m_equipamento->AlteraSituacao(equipamento, QString::fromLatin1(TClassEquipamento::SituacaoLocado));

        // Return header and lines are applied first, then the equipment and OS entities, then the
        // exit side. The accessory update below counts return lines already written.
        m_entrada->ApplyChanges(false);
        m_maquinasEntrada->ApplyChanges(false);
        m_acessoriosEntrada->ApplyChanges(false);
        m_equipamento->AplicaAlteracoes();
        m_os->AplicaAlteracoes();
        m_saida->ApplyChanges(false);
        m_maquinasSaida->ApplyChanges(false);
        m_acessoriosSaida->ApplyChanges(false);
        // An accessory exit line is back ("E") when its returns add up to what left.
        for (const qint64 saida : std::as_const(m_acessoriosAfetados))
            kxsql::Exec(conexao,
                        QStringLiteral("UPDATE MANSAIDAACESSORIOITEM SET SITUACAO = CASE WHEN QTDESAIDA = (SELECT "
                                       "COALESCE(SUM(QTDEENTRADA), 0) FROM MANENTRADAACESSORIOITEM WHERE "
                                       "FK_SAIDAACESSORIOITEM = :A) THEN 'E' ELSE 'S' END, MOTIVO = 'S' WHERE "
                                       "PK_SAIDAACESSORIOITEM = :A"),
                        {{QStringLiteral("A"), saida}});
        tx.Commit();
    } catch (const EKxError& erro) {
        tx.Rollback();
        m_equipamento->DescartaAlteracoes();
        m_os = TEntidadeCustom::Create<TClassManOS>();
        throw EKxError(QStringLiteral("-Erro na criação do Pedido de Entrada !\r\n>> ") + tq::SemTraco(erro.Message()));
    }
    // Only reached on success; after a failure the deleted-line lists stay, so the next Grava
    // stages them again.
    LimpaSessao();
}

bool TTrocaEquipamento::Exclui(const std::function<bool()>& confirma)
{
    // No open exchange means nothing to delete, which is reported as false.
    const qint64 entrada = Chave();
    if (entrada <= 0)
        return false;
    if (EmEdicao())
        tq::Recusa(QStringLiteral("A troca está em edição."));
    LimpaSessao();
    const auto status = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral(" Select Status from MANENTRADAEQUIPAMENTO m  where "
                                                     "m.PK_ENTRADAEQUIPAMENTO = :E"),
                                      {{QStringLiteral("E"), entrada}});
    // STATUS is read again from the database, not from the open set.
    if (!status.isEmpty() && tq::Texto(status.first().value(0)) == QLatin1String("2"))
        tq::Recusa(QStringLiteral("Exclusão não permitida, ORE já gerada."));
    // An exit linked to a pedido blocks deletion; the user gets a message and false, with no
    // exception.
    if (tq::Chave(m_saida, "FK_PEDIDO") > 0) {
        Mensagem(QStringLiteral("Exclusão não permitida !\r\nPedido \"%1\" associado a esta \"Saída\" !")
                     .arg(tq::Chave(m_saida, "FK_PEDIDO")));
        return false;
    }
    // Stages the reverts of the returned lines: machines with the client, exit lines out.
    m_equipamento->SetValidQry(m_entrada);
    bool autorizada = false;
    try {
        // The validation query is reset to null both when authorisation throws and when it
        // returns.
        autorizada =
            m_equipamento->AutorizaAlteracaoEntrada(m_entrada->FieldByName(QStringLiteral("DATAENTRADA"))->AsDate());
    } catch (const EKxError&) {
        m_equipamento->SetValidQry(nullptr);
        throw;
    }
    m_equipamento->SetValidQry(nullptr);
    // A refusal or a negative answer discards what was staged. A null confirma asks nothing.
    if (!autorizada || (confirma && !confirma())) {
        LimpaSessao();
        return false;
    }
    // Every machine that went out in this exchange becomes available again.
    for (m_maquinasSaida->First(); !m_maquinasSaida->Eof(); m_maquinasSaida->Next())
        m_equipamento->AlteraSituacao(tq::Campo(m_maquinasSaida, "FK_EQUIPAMENTO"),
                                      QString::fromLatin1(TClassEquipamento::SituacaoDisponivel));
    TKxTransacao tx(m_entrada->Connection());
    try {
        // Staged equipment changes are applied first. Sets are then emptied in order from exit
        // lines to exit header, then return lines to return header, each applied right after.
        m_equipamento->AplicaAlteracoes();
        for (TKxDataSet* q : {m_acessoriosSaida, m_maquinasSaida, m_saida, m_acessoriosEntrada, m_maquinasEntrada,
                              m_entrada}) {
            q->First();
            while (!q->IsEmpty())
                q->Delete();
            q->ApplyChanges(false);
        }
        tx.Commit();
    } catch (const EKxError&) {
        // Rolls back, discards every cached deletion and rethrows the original error unchanged.
        tx.Rollback();
        for (TKxDataSet* q : {m_entrada, m_saida, m_maquinasEntrada, m_maquinasSaida, m_acessoriosEntrada,
                              m_acessoriosSaida})
            q->CancelUpdates();
        LimpaSessao();
        throw;
    }
    LimpaSessao();
    return true;
}

int TTrocaEquipamento::AtualizarTrocas(const std::function<void(const QString&, int, int)>& progresso)
{
    TKxConnection* conexao = TKxConnection::GetDefault();
    // Lists every return that has a linked exit, together with its contract and entry date, in
    // return-key order.
    const auto trocas = tq::Linhas(
        QStringLiteral("SELECT CS.PK_CONTRATOSERVICO, EE.PK_ENTRADAEQUIPAMENTO, EE.DATAENTRADA, "
                       "EE.FK_SAIDAEQUIPAMENTOTROCA FROM MANENTRADAEQUIPAMENTO EE JOIN FATCONTRATOSERVICO CS ON "
                       "(CS.PK_CONTRATOSERVICO = EE.FK_CONTRATOSERVICO) WHERE EE.FK_SAIDAEQUIPAMENTOTROCA IS NOT NULL "
                       "ORDER BY EE.PK_ENTRADAEQUIPAMENTO"),
        {QStringLiteral("CONTRATO"), QStringLiteral("ENTRADA"), QStringLiteral("DATAENTRADA"), QStringLiteral("SAIDA")});
    int passo = 0;
    for (const QVariantMap& t : trocas) {
        // The callback is optional; it receives a message, the step starting at 1, and the total.
        if (progresso)
            progresso(QStringLiteral("Aguarde, fazendo troca a troca..."), ++passo, trocas.size());
        const QDate ultimo = DataUltimoFaturamentoSaidas(tq::K(t, "CONTRATO"));
        // Contracts with no billing date are skipped, but they still count in the returned total.
        if (!ultimo.isValid())
            continue;
        const QDate data = t.value(QStringLiteral("DATAENTRADA")).toDate();
        // Stores the billing date when it is later than the return date, and null otherwise. For
        // example, billing on the 15th with a return on the 10th stores the 15th; a return on the
        // 20th stores null.
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE MANSAIDAEQUIPAMENTO SET DATAULTIMOFATURAMENTO = :D WHERE "
                                   "PK_SAIDAEQUIPAMENTO = :S"),
                    {{QStringLiteral("D"), ultimo > data ? QVariant(ultimo) : QVariant()},
                     {QStringLiteral("S"), tq::K(t, "SAIDA")}});
    }
    // Every exit line returned in any such exchange is then marked as exchanged, reason 'T'.
    const auto linhas = kxsql::Select(conexao,
                                      QStringLiteral("select eei.fk_saidaequipamentoitem from MANENTRADAEQUIPAMENTO EE "
                                                     "join MANENTRADAEQUIPAMENTOITEM EEI on (EE.pk_entradaequipamento = "
                                                     "EEI.fk_entradaequipamento) Where ee.fk_saidaequipamentotroca is "
                                                     "not null"));
    passo = 0;
    for (const kxsql::TRow& r : linhas) {
        if (progresso)
            progresso(QStringLiteral("Aguarde, trocando..."), ++passo, linhas.size());
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE MANSAIDAEQUIPAMENTOITEM SET MOTIVO = 'T' WHERE PK_SAIDAEQUIPAMENTOITEM = :I"),
                    {{QStringLiteral("I"), kxsql::Key(r.value(0))}});
    }
    // The number of exchanges visited in the first pass, including skipped ones.
    return trocas.size();
}

TKxDecimal TTrocaEquipamento::ValorBasicoProduto(const QString& produto)
{
    // Delegates to the entry document's default value for the product.
    return TDocumentoEntradaEquipamento::ValorPadraoProduto(produto);
}

qint64 TTrocaEquipamento::EnderecoFaturamento(qint64 cliente)
{
    // The client's default billing address with the lowest key, or 0 when there is none.
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral(" Select PK_EndCliFor From AllEndCliFor Where FK_CliFor = :C and "
                                                     "Faturamento = '1' and EndDefault = '1' Order By PK_EndCliFor"),
                                      {{QStringLiteral("C"), cliente}});
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas.first().value(0));
}
