/*
 * Drives a maintenance service order screen built from two datasets opened by the same key: the
 * order row (m_os, MANOS) and its one attendance row (m_atend, MANOSATEND). The attendance moves
 * between situations through Atender, Interromper, Continuar, Finalizar and CancelaFechamento.
 * Each step first checks the action flag that AplicaSituacao derives from the situation, then
 * posts the attendance row in memory and writes an occurrence row to MANOSATENDOCORRENCIA. The
 * interruption date and hour are kept as plain texts rather than dataset fields, and are cleared
 * on open, edit, cancel and save. Grava validates both rows, copies a finished attendance's end
 * into the order's closing, and applies the order, the attendance, the machine's situation and the
 * caller's step in one transaction.
 */
#include "manosmanutencao.h"

#include "cooperador.h"
#include "dmman.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QDateTime>
#include <QTime>

#include <optional>

namespace manutencao {

// Wraps the first two characters in parentheses and adds no other separator: " 11987654321 "
// becomes "(11)987654321". Blank input gives an empty string.
QString FormataFone(const QString& fone)
{
    const QString f = fone.trimmed();
    if (f.isEmpty())
        return QString();
    return QLatin1Char('(') + f.left(2) + QLatin1Char(')') + f.mid(2);
}

// Dates stamped by the steps follow the server's clock, while HoraLocal and QDate::currentDate
// follow the workstation's clock.
QDate DataServidor()
{
    return TKxConnection::GetDefault()->DATETIME().date();
}

// Always five characters ("hh:mm"), which fits the five-character cut GravaOcorrencia applies to
// the hour.
QString HoraLocal()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm"));
}

} // namespace manutencao

namespace {

// The mask literals are compared untrimmed on purpose. An empty date mask trims to "/  /", which
// is not empty, so the blank check alone would call it filled. A missing field (null pointer) also
// counts as empty.
bool Vazio(const TKxField* campo)
{
    return !campo || campo->IsNull() || campo->AsString().trimmed().isEmpty() ||
           campo->AsString() == QLatin1String("  /  /    ") || campo->AsString() == QLatin1String("  :  ");
}

// Trims first, so it compares against the trimmed forms of the date and time masks.
bool TextoVazio(const QString& texto)
{
    const QString t = texto.trimmed();
    return t.isEmpty() || t == QLatin1String("/  /") || t == QLatin1String(":");
}

// Gives an invalid QDate when the text does not parse or names a day that does not exist, so
// callers test isValid.
QDate DataDoTexto(const QString& texto)
{
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// An inactive dataset never counts as editing.
bool Editando(const TKxDataSet* q)
{
    return q->Active() && (q->State() == dsEdit || q->State() == dsInsert);
}

TKxConnection* Conexao()
{
    return TKxConnection::GetDefault();
}

// Returns 0 when there is no session or no cooperator. GravaOcorrencia then leaves the
// occurrence's user null.
qint64 UsuarioLogado()
{
    TSession* sessao = RunTimeSession()->GetSession();
    TCooperador* usuario = sessao ? sessao->GetCooperador() : nullptr;
    return usuario ? usuario->Id() : 0;
}

} // namespace

// Both datasets come from DmMan's queries with this object passed as owner. The order class is
// bound to m_os here and bound again before each of its validations.
TManOSManutencao::TManOSManutencao(QObject* owner)
    : QObject(owner)
    , m_os(DmMan()->Cria(TdmMan::TConsulta::qManOS, this))
    , m_atend(DmMan()->Cria(TdmMan::TConsulta::qManOSAtend, this))
    , m_classe(TEntidadeCustom::Create<TClassManOS>())
    , m_equipamento(TEntidadeCustom::Create<TClassEquipamento>())
{
    m_classe->SetValidQry(m_os);
}

TManOSManutencao::~TManOSManutencao() = default;

// Records the tab and the field the refusal is about before raising, so the screen can focus them.
// The message gets the "-" prefix.
void TManOSManutencao::Recusa(const QString& mensagem, const QString& pagina, const QString& campo)
{
    m_campoRecusa = campo;
    m_paginaRecusa = pagina;
    throw EKxError(QLatin1Char('-') + mensagem);
}

// Empty when the dataset is inactive, when it has no current row and is not inserting, or when the
// field is missing or null. Otherwise returns the trimmed text.
QString TManOSManutencao::Texto(TKxDataSet* q, const char* campo) const
{
    if (!q->Active() || (q->IsEmpty() && q->State() != dsInsert))
        return QString();
    TKxField* f = q->FindField(QString::fromLatin1(campo));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Returns 0 under the same no-current-row rule as Texto, so a closed or empty order has no key.
qint64 TManOSManutencao::Chave() const
{
    if (!m_os->Active() || (m_os->IsEmpty() && m_os->State() != dsInsert))
        return 0;
    return m_os->FieldByName(QStringLiteral("PK_OS"))->AsLargeInt();
}

bool TManOSManutencao::EmEdicao() const
{
    return Editando(m_os);
}

// An order counts as closed as soon as its closing date is filled, whatever the attendance
// situation says.
bool TManOSManutencao::Fechada() const
{
    return m_os->Active() && !(m_os->IsEmpty() && m_os->State() != dsInsert) &&
           !Vazio(m_os->FindField(QStringLiteral("DATAFECHAMENTO")));
}

// No attendance row, or a null situation, reads as SemAtendimento. Other codes are returned as
// stored.
int TManOSManutencao::Situacao() const
{
    if (!m_atend->Active() || (m_atend->IsEmpty() && m_atend->State() != dsInsert))
        return SemAtendimento;
    TKxField* f = m_atend->FieldByName(QStringLiteral("FK_OSATENDSITUACAO"));
    return f->IsNull() ? SemAtendimento : int(f->AsLargeInt());
}

// Novo and Exclui pass -1 to reopen both datasets empty. The interruption texts are cleared
// because they belonged to the previous order.
void TManOSManutencao::Abre(qint64 os)
{
    m_os->Close();
    m_os->SetParamByName(QStringLiteral("PK_OS"), os);
    m_os->Open();
    m_atend->Close();
    m_atend->SetParamByName(QStringLiteral("FK_OS"), os);
    m_atend->Open();
    InterrupcaoData.clear();
    InterrupcaoHora.clear();
}

// Appends when there is no row, edits when browsing, and leaves an edit or insert already in
// progress untouched. Does nothing when the dataset is inactive.
void TManOSManutencao::EditaAtend()
{
    if (!m_atend->Active())
        return;
    if (m_atend->IsEmpty() && m_atend->State() == dsBrowse)
        m_atend->Append();
    else if (m_atend->State() == dsBrowse)
        m_atend->Edit();
}

// Only posts while editing. A post failure is re-raised with the given prefix; Grava passes an
// empty prefix so the message stays unchanged.
void TManOSManutencao::PostaAtend(const QString& erro)
{
    try {
        if (Editando(m_atend))
            m_atend->Post();
    } catch (const EKxError& e) {
        throw EKxError(erro + e.Message());
    }
}

// Fills the start only when it is empty, so reopening an attendance keeps the start it already
// had.
void TManOSManutencao::PreparaInicio()
{
    TKxField* data = m_atend->FieldByName(QStringLiteral("DATAINIATEND"));
    if (Vazio(data)) {
        data->SetAsDate(manutencao::DataServidor());
        m_atend->FieldByName(QStringLiteral("HORAINIATEND"))->SetAsString(manutencao::HoraLocal());
    }
}

// Keys the attendance row to the order and posts it in memory as Pendente. It is stored only when
// Grava applies the changes.
void TManOSManutencao::CriaAtendimento()
{
    EditaAtend();
    m_atend->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(Chave());
    m_atend->FieldByName(QStringLiteral("FK_OSATENDSITUACAO"))->SetAsLargeInt(Pendente);
    PostaAtend(QStringLiteral("-Erro na reabertura do atendimento !\r\n>> "));
}

// A new order gets type "C", group "E", questionnaire 1, technical call "0" and today's
// workstation date as notification. The attendance row is appended before CriaAtendimento;
// EditaAtend leaves that insert as is. So a new order starts Pendente with its start stamped now.
void TManOSManutencao::Novo()
{
    Abre(-1);
    m_os->Append();
    m_os->FieldByName(QStringLiteral("TIPOOS"))->SetAsString(QStringLiteral("C"));
    m_os->FieldByName(QStringLiteral("OSINTERNAEXTERNA"))->SetAsString(QStringLiteral("E"));
    m_os->FieldByName(QStringLiteral("FK_QUESTIONARIO"))->SetAsLargeInt(1);
    m_os->FieldByName(QStringLiteral("CHAMADOTECNICO"))->SetAsString(QStringLiteral("0"));
    m_os->FieldByName(QStringLiteral("DATANOTIFICAOTEC"))->SetAsDate(QDate::currentDate());
    m_atend->Append();
    m_atend->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(Chave());
    PreparaInicio();
    CriaAtendimento();
}

// Does nothing when already editing. A finished attendance is refused before the class's own
// check, with no tab or field. An order without an attendance row gets one created and posted as
// Pendente. An existing row is only put into edit, with its start filled if empty.
void TManOSManutencao::Edita()
{
    if (EmEdicao())
        return;
    if (Situacao() == Finalizado)
        Recusa(QStringLiteral("Alteração em OS não permitida!\r\nFechamento já foi realizado !"), QString(), QString());
    m_classe->SetValidQry(m_os);
    m_classe->ValidaAlteracao();
    m_os->Edit();
    const bool semAtendimento = Situacao() == SemAtendimento;
    EditaAtend();
    if (semAtendimento)
        m_atend->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(Chave());
    PreparaInicio();
    if (semAtendimento)
        CriaAtendimento();
    InterrupcaoData.clear();
    InterrupcaoHora.clear();
}

// Attendance first, then the order. Cancel drops the edit in progress, and CancelUpdates drops
// rows already posted but not applied. Pending machine changes are discarded as well.
void TManOSManutencao::Cancela()
{
    for (TKxDataSet* q : {m_atend, m_os}) {
        if (Editando(q))
            q->Cancel();
        if (q->Active())
            q->CancelUpdates();
    }
    m_equipamento->DescartaAlteracoes();
    InterrupcaoData.clear();
    InterrupcaoHora.clear();
}

// Repeats the button rule in code: a step raises unless the order is in edit and the situation
// enables it. Calling a step outside edit fails even if the screen left the button on.
void TManOSManutencao::ExigeBotao(bool habilitado) const
{
    if (!EmEdicao() || !habilitado)
        throw EKxError(QStringLiteral("-Ação não permitida na situação atual do atendimento !"));
}

// The start is read after PreparaInicio, so the occurrence carries the stored start when there is
// one and the current date and hour otherwise. Failures while setting the fields are re-raised
// with the start message.
void TManOSManutencao::Atender()
{
    ExigeBotao(Estado().Atender);
    EditaAtend();
    PreparaInicio();
    const QDate data = m_atend->FieldByName(QStringLiteral("DATAINIATEND"))->AsDate();
    const QString hora = Texto(m_atend, "HORAINIATEND");
    try {
        m_atend->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(Chave());
        m_atend->FieldByName(QStringLiteral("FK_OSATENDSITUACAO"))->SetAsLargeInt(EmManutencao);
    } catch (const EKxError& e) {
        throw EKxError(QStringLiteral("-Erro na inicialização do atendimento !\r\n>> ") + e.Message());
    }
    PostaAtend(QStringLiteral("-Erro na inicialização do atendimento !\r\n>> "));
    GravaOcorrencia(Chave(), EmManutencao, QStringLiteral("EM MANUTENÇÃO"), hora, data);
}

// The date and hour default to now only when the date is blank. A typed date keeps its hour even
// if that hour is blank, and ValidaInterrupcao then refuses at Grava. An unparsable date leaves
// the occurrence's date null.
void TManOSManutencao::Interromper()
{
    ExigeBotao(Estado().Interromper);
    if (TextoVazio(InterrupcaoData)) {
        InterrupcaoData = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        InterrupcaoHora = manutencao::HoraLocal();
    }
    EditaAtend();
    m_atend->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(Chave());
    m_atend->FieldByName(QStringLiteral("FK_OSATENDSITUACAO"))->SetAsLargeInt(Interrompido);
    PostaAtend(QStringLiteral("-Erro na inicialização do atendimento !\r\n>> "));
    GravaOcorrencia(Chave(), Interrompido, QStringLiteral("INTERRUPCAO"), InterrupcaoHora, DataDoTexto(InterrupcaoData));
}

// Clears the interruption motive and the in-memory interruption texts, so a later interruption
// starts fresh. The occurrence gets the server date and the local hour.
void TManOSManutencao::Continuar()
{
    ExigeBotao(Estado().Continuar);
    EditaAtend();
    m_atend->FieldByName(QStringLiteral("FK_OSATENDINTERRUPMOT"))->Clear();
    m_atend->FieldByName(QStringLiteral("FK_OSATENDSITUACAO"))->SetAsLargeInt(EmManutencao);
    PostaAtend(QStringLiteral("-Erro na reabertura do atendimento !\r\n>> "));
    InterrupcaoData.clear();
    InterrupcaoHora.clear();
    GravaOcorrencia(Chave(), EmManutencao, QStringLiteral("CONTINUAR"), manutencao::HoraLocal(),
                    manutencao::DataServidor());
}

// The end date and hour are filled only when empty, so an end typed on the screen is kept and
// logged.
void TManOSManutencao::Finalizar()
{
    ExigeBotao(Estado().Finalizar);
    EditaAtend();
    TKxField* data = m_atend->FieldByName(QStringLiteral("DATAFIMATEND"));
    if (Vazio(data)) {
        data->SetAsDate(manutencao::DataServidor());
        m_atend->FieldByName(QStringLiteral("HORAFIMATEND"))->SetAsString(manutencao::HoraLocal());
    }
    const QDate fim = data->AsDate();
    const QString hora = Texto(m_atend, "HORAFIMATEND");
    m_atend->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(Chave());
    m_atend->FieldByName(QStringLiteral("FK_OSATENDSITUACAO"))->SetAsLargeInt(Finalizado);
    PostaAtend(QStringLiteral("-Erro na finalização do atendimento !\r\n>> "));
    GravaOcorrencia(Chave(), Finalizado, QStringLiteral("ATENDIMENTO FINALIZADO"), hora, fim);
}

// Returns the attendance to EmManutencao. When the attendance had an end, the order's closing
// fields, the end fields and the final measurement are cleared and an occurrence is logged;
// without an end nothing is logged. Clearing the order's fields relies on ExigeBotao having
// confirmed the order is in edit.
void TManOSManutencao::CancelaFechamento()
{
    ExigeBotao(Estado().Cancelar);
    EditaAtend();
    m_atend->FieldByName(QStringLiteral("FK_OSATENDINTERRUPMOT"))->Clear();
    m_atend->FieldByName(QStringLiteral("FK_OSATENDSITUACAO"))->SetAsLargeInt(EmManutencao);
    const bool tinhaFim = !Vazio(m_atend->FindField(QStringLiteral("DATAFIMATEND")));
    if (tinhaFim) {
        m_os->FieldByName(QStringLiteral("DATAFECHAMENTO"))->Clear();
        m_os->FieldByName(QStringLiteral("HORAFECHAMENTO"))->Clear();
        for (const char* campo : {"DATAFIMATEND", "HORAFIMATEND", "QTDEMEDICAOFIM"})
            m_atend->FieldByName(QString::fromLatin1(campo))->Clear();
    }
    PostaAtend(QStringLiteral("-Erro na reabertura do atendimento !\r\n>> "));
    if (tinhaFim)
        GravaOcorrencia(Chave(), EmManutencao, QStringLiteral("FECHAMENTO CANCELADO"), manutencao::HoraLocal(),
                        manutencao::DataServidor());
}

// Acts only in edit with a machine set. Takes the machine's newest exit item in situation 'S'
// (highest key) and fills its contract. The client is filled only when its key is positive; with
// no exit, both fields stay as they were.
void TManOSManutencao::BuscaContratoSaida()
{
    const QString equipamento = Texto(m_os, "FK_EQUIPAMENTO");
    if (equipamento.isEmpty() || !EmEdicao())
        return;
    const auto linhas = kxsql::Select(
        Conexao(),
        QStringLiteral("SELECT SE.FK_Clifor, CS.PK_ContratoServico FROM ManSaidaEquipamentoItem SEI JOIN "
                       "ManSaidaEquipamento SE On (SE.PK_SaidaEquipamento = SEI.FK_SaidaEquipamento) JOIN "
                       "FatContratoServico CS On (CS.PK_ContratoServico = SE.FK_ContratoServico) WHERE SEI.Situacao "
                       "= 'S' AND FK_Equipamento = :E ORDER BY SEI.PK_SAIDAEQUIPAMENTOITEM DESC"),
        {{QStringLiteral("E"), equipamento}});
    if (linhas.isEmpty())
        return;
    const qint64 cliente = kxsql::Key(linhas.first().value(0));
    m_os->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->SetAsLargeInt(kxsql::Key(linhas.first().value(1)));
    if (cliente > 0)
        m_os->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsLargeInt(cliente);
}

// The service place is rebuilt only on a new order, and it is cleared even when no default address
// exists.
void TManOSManutencao::ClienteAlterado()
{
    const qint64 cliente = Texto(m_os, "FK_CLIFOR").toLongLong();
    if (cliente <= 0 || !EmEdicao())
        return;
    if (m_os->State() == dsInsert) {
        TKxField* local = m_os->FieldByName(QStringLiteral("LOCALSERVICO"));
        local->Clear();
        const auto endereco = kxsql::Select(Conexao(),
                                            QStringLiteral("SELECT FIRST 1 endereco, complemento, bairro, fk_uf FROM "
                                                           "allendclifor WHERE enddefault = '1' AND fk_clifor = :C "
                                                           "ORDER BY pk_endclifor"),
                                            {{QStringLiteral("C"), cliente}});
        if (!endereco.isEmpty()) {
            QStringList partes;
            for (int i = 0; i < 4; ++i)
                partes << kxsql::Text(endereco.first().value(i)).trimmed();
            // Address, complement, district and state are joined with single spaces and cut to 50
            // characters. An empty part leaves a double space: "Rua A 10", "", "Centro", "SP"
            // gives "Rua A 10  Centro SP".
            local->SetAsString(partes.join(QLatin1Char(' ')).left(50));
        }
    }
    // The contact is the client's lowest-keyed contact, cut to 30 characters. The contract is the
    // one with the latest validity end, null ends last, ties going to the highest key.
    const auto contato = kxsql::Select(Conexao(),
                                       QStringLiteral("SELECT FIRST 1 nome FROM allcontatoclifor WHERE fk_clifor = :C "
                                                      "ORDER BY pk_contatoclifor"),
                                       {{QStringLiteral("C"), cliente}});
    if (!contato.isEmpty())
        m_os->FieldByName(QStringLiteral("CONTATO"))->SetAsString(kxsql::Text(contato.first().value(0)).trimmed().left(30));
    const auto contrato = kxsql::Select(Conexao(),
                                        QStringLiteral("SELECT FIRST 1 pk_contratoservico FROM fatcontratoservico WHERE "
                                                       "fk_clifor = :C ORDER BY DataFinalValidade DESC NULLS LAST, "
                                                       "pk_contratoservico DESC"),
                                        {{QStringLiteral("C"), cliente}});
    if (!contrato.isEmpty())
        m_os->FieldByName(QStringLiteral("FK_CONTRATOSERVICO"))->SetAsLargeInt(kxsql::Key(contrato.first().value(0)));
}

// Maps a situation code to its label and to the actions it enables; an unknown code gives an empty
// label and no actions. A closed order turns off every action except Cancelar. The field groups
// depend on the codes' numeric order: notification fields show for codes from 0 up to, but not
// including, Interrompido.
TEstadoAtendimento TManOSManutencao::AplicaSituacao(int codigo, bool fechada)
{
    TEstadoAtendimento e;
    switch (codigo) {
    case SemAtendimento:
        e.Texto = QStringLiteral("SEM ATENDIMENTO");
        e.Atender = true;
        break;
    case Pendente:
        e.Texto = QStringLiteral("PENDENTE");
        e.Atender = true;
        break;
    case EmManutencao:
        e.Texto = QStringLiteral("EM MANUTENÇÃO");
        e.Interromper = e.Finalizar = true;
        break;
    case Interrompido:
        e.Texto = QStringLiteral("INTERROMPIDO");
        e.Continuar = true;
        e.PaginaInterrupcao = true;
        break;
    case Finalizado:
        e.Texto = QStringLiteral("FINALIZADO");
        e.Cancelar = true;
        break;
    default:
        break;
    }
    if (fechada) {
        e.Atender = e.Interromper = e.Continuar = e.Finalizar = false;
        e.Cancelar = true;
    }
    e.CamposInicio = codigo == EmManutencao;
    e.CamposNotificacao = codigo >= 0 && codigo < Interrompido;
    e.CamposInterrupcao = codigo == Interrompido;
    e.CamposFim = codigo == Finalizado;
    return e;
}

// Returns the first failure with its tab and field, and accepts anything while the situation is at
// or below Pendente in numeric order. A missing notification date is refused whenever the opening
// date is set. For a finished attendance, a final measurement of 0 or null skips the measurement
// check: start 120 and end 100 is refused, while end 0 passes.
std::optional<TRecusaAtendimento> TManOSManutencao::ValidaAtendimento() const
{
    const int situacao = Situacao();
    if (situacao <= Pendente)
        return std::nullopt;
    const QString notificacao = QStringLiteral("Notificação ao Técnico");
    const QString dados = QStringLiteral("Dados");
    auto recusa = [](const QString& m, const QString& p, const char* c) {
        return std::optional<TRecusaAtendimento>(TRecusaAtendimento{m, p, QString::fromLatin1(c)});
    };
    auto data = [](TKxDataSet* q, const char* campo) {
        TKxField* f = q->FindField(QString::fromLatin1(campo));
        return Vazio(f) ? QDate() : f->AsDate();
    };
    TKxField* tecnico = m_os->FieldByName(QStringLiteral("FK_TECNICO"));
    if (tecnico->IsNull() || tecnico->AsLargeInt() <= 0)
        return recusa(QStringLiteral("Obrigatório informar o campo \"Técnico\""), notificacao, "FK_TECNICO");
    const QDate abertura = data(m_os, "DATAABERTURA");
    const QDate notificada = data(m_os, "DATANOTIFICAOTEC");
    if (abertura.isValid() && (!notificada.isValid() || abertura > notificada))
        return recusa(QStringLiteral("Data Notificação ao Técnico inferior a Data Abertura !"), notificacao,
                      "DATANOTIFICAOTEC");
    if (Vazio(m_os->FindField(QStringLiteral("HORANOTIFICAOTEC"))))
        return recusa(QStringLiteral("Obrigatório informar o campo \"Hora Notificação ao Técnico\""), notificacao,
                      "HORANOTIFICAOTEC");
    const QDate inicio = data(m_atend, "DATAINIATEND");
    if (!inicio.isValid())
        return recusa(QStringLiteral("Obrigatório informar o campo \"Data Inicial Atendimento\""), dados,
                      "DATAINIATEND");
    if (abertura.isValid() && abertura > inicio)
        return recusa(QStringLiteral("Data Inicial Atendimento inferior a Data Abertura !"), dados, "DATAINIATEND");
    if (Vazio(m_atend->FindField(QStringLiteral("HORAINIATEND"))))
        return recusa(QStringLiteral("Obrigatório informar o campo \"Hora Inicial Atendimento\""), dados,
                      "HORAINIATEND");
    if (situacao == Interrompido)
        return ValidaInterrupcao();
    if (situacao == Finalizado) {
        const QDate fim = data(m_atend, "DATAFIMATEND");
        if (!fim.isValid())
            return recusa(QStringLiteral("Obrigatório informar o campo \"Data Final Atendimento\""), dados,
                          "DATAFIMATEND");
        if (inicio > fim)
            return recusa(QStringLiteral("Data Final Atendimento inferior a Data Inicial Atendimento !"), dados,
                          "DATAFIMATEND");
        if (abertura.isValid() && abertura > fim)
            return recusa(QStringLiteral("Data Final Atendimento inferior a Data Abertura !"), dados, "DATAFIMATEND");
        if (Vazio(m_os->FindField(QStringLiteral("RELATORIOTECNICO"))))
            return recusa(QStringLiteral("Obrigatório informar o campo \"Histório\" !"), dados, "RELATORIOTECNICO");
        if (Vazio(m_atend->FindField(QStringLiteral("HORAFIMATEND"))))
            return recusa(QStringLiteral("Obrigatório informar o campo \"Hora Final Atendimento\""), dados,
                          "HORAFIMATEND");
        TKxField* ini = m_atend->FieldByName(QStringLiteral("QTDEMEDICAOINI"));
        TKxField* fin = m_atend->FieldByName(QStringLiteral("QTDEMEDICAOFIM"));
        const TKxDecimal zero = TKxDecimal::FromInt(0);
        const TKxDecimal vIni = ini->IsNull() ? zero : ini->AsBCD();
        const TKxDecimal vFim = fin->IsNull() ? zero : fin->AsBCD();
        if (vFim > zero && vIni > vFim)
            return recusa(QStringLiteral("Qtde. Medição Final não pode ser menor que Medição Inicial !"), dados,
                          "QTDEMEDICAOFIM");
    }
    return std::nullopt;
}

// Checks the in-memory interruption texts on the "Interrupção" tab and accepts anything when the
// situation is not Interrompido. A motive of 0 counts as missing.
std::optional<TRecusaAtendimento> TManOSManutencao::ValidaInterrupcao() const
{
    if (Situacao() != Interrompido)
        return std::nullopt;
    const QString pagina = QStringLiteral("Interrupção");
    auto recusa = [&](const QString& m, const char* c) {
        return std::optional<TRecusaAtendimento>(TRecusaAtendimento{m, pagina, QString::fromLatin1(c)});
    };
    const QDate data = DataDoTexto(InterrupcaoData);
    if (TextoVazio(InterrupcaoData) || !data.isValid())
        return recusa(QStringLiteral("Obrigatório informar o campo \"Data Interrupção Atendimento\""),
                      "DATAINTERRUPCAO");
    TKxField* abertura = m_os->FindField(QStringLiteral("DATAABERTURA"));
    if (!Vazio(abertura) && data < abertura->AsDate())
        return recusa(QStringLiteral("Data Interrupção inferior a Data Abertura !"), "DATAINTERRUPCAO");
    if (TextoVazio(InterrupcaoHora))
        return recusa(QStringLiteral("Obrigatório informar o campo \"Hora Interrupção Atendimento\""),
                      "HORAINTERRUPCAO");
    TKxField* motivo = m_atend->FieldByName(QStringLiteral("FK_OSATENDINTERRUPMOT"));
    if (motivo->IsNull() || motivo->AsLargeInt() == 0)
        return recusa(QStringLiteral("Obrigatório informar o campo \"Motivo Interrupção Atendimento\""),
                      "FK_OSATENDINTERRUPMOT");
    return std::nullopt;
}

// Returns at once when nothing is being edited and neither dataset holds posted changes. The
// checks run in order: cause of the call, the class's record validation, then the attendance
// checks; the first failure raises.
void TManOSManutencao::Grava(const std::function<void()>& antesConfirmar)
{
    m_campoRecusa.clear();
    m_paginaRecusa.clear();
    if (!EmEdicao() && m_os->ChangeCount() == 0 && (!m_atend->Active() || m_atend->ChangeCount() == 0))
        return;
    if (Texto(m_os, "DESCRICAODEFEITO").isEmpty())
        Recusa(QStringLiteral("Obrigatório informar o campo \"Motivo do Chamado\""), QStringLiteral("&Chamado"),
               QStringLiteral("DESCRICAODEFEITO"));
    // The class validates with group "INTERNA" only for "I". Any other value, blank included,
    // validates as "EXTERNA".
    m_classe->GrupoOS = Texto(m_os, "OSINTERNAEXTERNA") == QLatin1String("I") ? QStringLiteral("INTERNA")
                                                                               : QStringLiteral("EXTERNA");
    m_classe->SetValidQry(m_os);
    m_classe->ClearErrors();
    if (!m_classe->ValidateRecord())
        throw EKxError(QLatin1Char('-') + m_classe->ErrorText());
    if (const auto recusa = ValidaAtendimento())
        Recusa(recusa->Mensagem, recusa->Pagina, recusa->Campo);

    // The situation is read before posting, so the closing copy and the machine update follow the
    // situation validated above.
    const int situacao = Situacao();
    PostaAtend(QString());
    if (situacao == Finalizado) {
        // The order closes with the end the attendance row holds.
        if (!Editando(m_os))
            m_os->Edit();
        m_os->FieldByName(QStringLiteral("DATAFECHAMENTO"))
            ->SetValue(m_atend->FieldByName(QStringLiteral("DATAFIMATEND"))->Value());
        m_os->FieldByName(QStringLiteral("HORAFECHAMENTO"))
            ->SetValue(m_atend->FieldByName(QStringLiteral("HORAFIMATEND"))->Value());
    }
    if (Editando(m_os))
        m_os->Post();
    // The machine key is read after the order is posted and before the transaction, so the machine
    // update uses the stored value.
    const QString equipamento = Texto(m_os, "FK_EQUIPAMENTO");
    TKxTransacao tx(Conexao());
    try {
        m_os->ApplyChanges(false);
        if (m_atend->Active())
            m_atend->ApplyChanges(false);
        // Only a finished attendance gives the machine back: one still under
        // repair must not go out in an exit.
        if (situacao == Finalizado && !equipamento.isEmpty()) {
            m_equipamento->AlteraSituacao(equipamento, QString::fromLatin1(TClassEquipamento::SituacaoDisponivel));
            m_equipamento->AplicaAlteracoes();
        }
        // The caller's step runs after both datasets and the machine are applied but before
        // commit, so an error it raises rolls all of them back.
        if (antesConfirmar)
            antesConfirmar();
        tx.Commit();
    } catch (const EKxError&) {
        // Machine changes are discarded on both paths, so none carry over into the next save.
        tx.Rollback();
        m_equipamento->DescartaAlteracoes();
        throw;
    }
    m_equipamento->DescartaAlteracoes();
    InterrupcaoData.clear();
    InterrupcaoHora.clear();
}

// Binds the class to the order again before asking it whether this key may be deleted.
void TManOSManutencao::ValidaExclusao()
{
    m_classe->SetValidQry(m_os);
    m_classe->ValidaExclusao(Chave());
}

// Does nothing when there is no stored key. Occurrences and the attendance are deleted by SQL
// before the order row, children first, all in one transaction. On failure CancelUpdates brings
// the deleted order row back in memory. On success both datasets are reopened empty.
void TManOSManutencao::Exclui()
{
    const qint64 os = Chave();
    if (os <= 0)
        return;
    ValidaExclusao();
    const QVariantMap p{{QStringLiteral("OS"), os}};
    TKxTransacao tx(Conexao());
    try {
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM MANOSATENDOCORRENCIA WHERE FK_OS = :OS"), p);
        kxsql::Exec(Conexao(), QStringLiteral("DELETE FROM MANOSATEND WHERE FK_OS = :OS"), p);
        m_os->Delete();
        m_os->ApplyChanges(false);
        tx.Commit();
    } catch (const EKxError&) {
        tx.Rollback();
        m_os->CancelUpdates();
        throw;
    }
    Abre(-1);
}

// The -1 key opens an empty result so one row can be appended. The hour is cut to 5 characters and
// the description to 200. Inside the caller's transaction the row is only applied and the commit
// is left to the caller; otherwise it is committed at once in its own transaction. Cancela does
// not remove an occurrence committed this way.
void TManOSManutencao::GravaOcorrencia(qint64 os, int situacao, const QString& texto, const QString& hora,
                                       const QDate& data)
{
    std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(
        QStringLiteral("SELECT pk_osatendocorrencia,       fk_os,       fk_situacao,       fk_usuarios,       "
                       "dtocorrencia,       hrocorrencia,       descricao  FROM manosatendocorrencia WHERE "
                       "pk_osatendocorrencia = -1 ORDER BY pk_osatendocorrencia desc")));
    q->SetConnection(Conexao());
    q->SetRefreshCache(true);
    q->Open();
    q->Append();
    q->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(os);
    q->FieldByName(QStringLiteral("FK_SITUACAO"))->SetAsLargeInt(situacao);
    const qint64 usuario = UsuarioLogado();
    if (usuario > 0)
        q->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsLargeInt(usuario);
    if (data.isValid())
        q->FieldByName(QStringLiteral("DTOCORRENCIA"))->SetAsDate(data);
    q->FieldByName(QStringLiteral("HROCORRENCIA"))->SetAsString(hora.left(5));
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(texto.left(200));
    q->Post();
    if (Conexao()->InTransaction()) {
        q->ApplyChanges(false);
        return;
    }
    TKxTransacao tx(Conexao());
    try {
        q->ApplyChanges(false);
        tx.Commit();
    } catch (const EKxError&) {
        tx.Rollback();
        throw;
    }
}

// The key is formatted into the text rather than bound as a parameter. The situation is
// inner-joined and the user left-joined, so occurrences without a user still appear; newest first.
QString TManOSManutencao::SqlOcorrencias(qint64 os)
{
    return QStringLiteral("SELECT pk_osatendocorrencia,       fk_os,       ocorr.fk_situacao,       ocorr.fk_usuarios,  "
                          "     ocorr.dtocorrencia,       ocorr.hrocorrencia,       ocorr.descricao as "
                          "\"descricaoocorrencia\",       sit.descricao,       usu.nome  FROM manosatendocorrencia "
                          "ocorr JOIN manosatendsituacao sit ON (ocorr.FK_Situacao=sit.pk_osatendsituacao) LEFT JOIN "
                          "wfcooperador usu ON (ocorr.fk_usuarios=usu.pk_cooperador) WHERE FK_OS = %1 ORDER BY "
                          "pk_osatendocorrencia desc")
        .arg(os);
}

// Orders without a client are left out by the inner join. Each attendance row adds a line through
// the left join. The same key fills both the order and technical-call columns, and the caller
// binds PK_EMPRESAS.
QString TManOSManutencao::SqlPesquisa()
{
    return QStringLiteral(
        "SELECT OS.PK_OS AS \"ORDEM SERVIÇO\", OS.PK_OS AS \"CHAMADO TÉCNICO\", OS.FK_EQUIPAMENTO AS \"CÓDIGO "
        "EQUIPAMENTO\", EQ.TIPO AS \"TIPO\", SIT.DESCRICAO AS \"SITUAÇÃO\", EQ.MODELOMAQUINA AS \"MODELO MÁQUINA\", "
        "EQ.IDENTIFICACAOINTERNA AS \"INDENTIFICAÇÃO INTERNA\", EQ.SERIE AS \"SÉRIE\", OS.FK_CLIFOR AS \"CÓDIGO "
        "CLIENTE\", CF.NOME AS \"NOME CLIENTE\", CS.NUMERO AS \"NÚMERO CONTRATO\", OS.FK_TECNICO AS \"CÓDIGO "
        "TÉCNICO\", OS.DESCRICAODEFEITO AS \"DESCRIÇÃO DEFEITO\", OS.TIPOOS AS \"TIPO DA OS\", OS.LOCALSERVICO AS "
        "\"LOCAL SERVIÇO\", OS.DATAABERTURA AS \"DATA ABERTURA\", OS.HORAABERTURA AS \"HORA ABERTURA\", "
        "OS.DATAFECHAMENTO AS \"DATA FECHTO\", OS.HORAFECHAMENTO AS \"HORA FECHTO\", OS.CONTATO "
        "FROM MANOS OS JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = OS.FK_CLIFOR) "
        "LEFT JOIN MANOSATEND ATD ON (ATD.FK_OS = OS.PK_OS) "
        "LEFT JOIN MANOSATENDSITUACAO SIT ON (SIT.PK_OSATENDSITUACAO = ATD.FK_OSATENDSITUACAO) "
        "LEFT JOIN MANEQUIPAMENTO EQ ON (EQ.PK_EQUIPAMENTO = OS.FK_EQUIPAMENTO) "
        "LEFT JOIN FATCONTRATOSERVICO CS ON (CS.PK_CONTRATOSERVICO = OS.FK_CONTRATOSERVICO) "
        "WHERE OS.FK_EMPRESAS =:PK_EMPRESAS ORDER BY OS.PK_OS");
}
