/*
 * Answers finance-preference questions by querying the database on each call through the local
 * Abre helper, which opens a data set from SQL text and named parameters. A company's preference
 * key is reached through ALLEMPRESAS, and the session company comes from the runtime session. The
 * static flag queries share FlagDaSessao. CarregaPreferencia stores the loaded key and defaults in
 * the object, and GetFornecedorImposto and CalculaVencimentoImposto read that stored key, so it
 * must run first. Date helpers combine holiday lookups with weekend stepping, and database errors
 * are rewrapped with a message prefix while EKxAbort passes unchanged.
 */
#include "finpreferencia.h"

#include "contacorrentedao.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"

#include <memory>

namespace finpreferencia {

// Builds the command from the SQL text and named parameters, opens it and hands ownership to the
// caller; the data set is destroyed when the returned pointer goes out of scope.
std::unique_ptr<TKxDataSet> Abre(const QString& sql, const QVariantMap& params = {})
{
    std::unique_ptr<TKxDataSet> query = TSqlComando{sql, params}.CriaQuery();
    query->Open();
    return query;
}

// A null or empty field reads as 0, so missing keys fall to the "none" answers the callers test
// for.
int Inteiro(const TKxField* field)
{
    return IsFieldEmpty(field) ? 0 : field->AsInteger();
}

// The company used by the flag queries, by the fallback collection instruction, by ConciliaRetorno
// and by CarregaPreferencia when it is given 0.
int EmpresaSessao()
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

// The preference key of a company; 0 when the company or its key is missing.
int PreferenciaDaEmpresa(int empresa)
{
    std::unique_ptr<TKxDataSet> query =
        Abre(QStringLiteral("SELECT FK_FINPREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = :EMPRESA"),
             {{QStringLiteral("EMPRESA"), empresa}});
    // Only the first column of the first row is read; no row and a null key both give 0.
    return query->IsEmpty() ? 0 : Inteiro(query->Fields(0));
}

// A column of the session company's preference holds `valor`. The column
// name is the program's own, never a caller's.
bool FlagDaSessao(const QString& coluna, const QString& valor, bool daEmpresa = false)
{
    try {
        const int empresa = EmpresaSessao();
        const int preferencia = PreferenciaDaEmpresa(empresa);
        // The column text is pasted into the statement while the key values travel as bound
        // parameters.
        QString sql = QStringLiteral("SELECT ") + coluna +
                      QStringLiteral(" FROM FINPREFERENCIA WHERE PK_PREFERENCIA = :PREFERENCIA");
        QVariantMap params{{QStringLiteral("PREFERENCIA"), preferencia}};
        // Only ConsideraAplicacoes sets daEmpresa, which also requires the preference row to
        // belong to the session company.
        if (daEmpresa) {
            sql += QStringLiteral(" AND FK_EMPRESAS = :EMPRESA");
            params.insert(QStringLiteral("EMPRESA"), empresa);
        }
        std::unique_ptr<TKxDataSet> query = Abre(sql, params);
        // The value is trimmed and compared case-sensitively, so "1 " matches "1" but "p" does not
        // match "P"; no row answers false.
        return !query->IsEmpty() && query->Fields(0)->AsString().trimmed() == valor;
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& error) {
        throw EKxError(QStringLiteral("-Erro na busca das informações de Preferência Financeiro!\r\n>> ") +
                       error.Message());
    }
}

// 1 Sunday to 7 Saturday, as the tax rules number the weekdays.
int DiaDaSemana(const QDate& data)
{
    // Qt numbers Monday 1 to Sunday 7; the modulo shifts that so Sunday 7 becomes 1, Monday 1
    // becomes 2 and Saturday 6 becomes 7.
    return data.dayOfWeek() % 7 + 1;
}

bool FimDeSemana(const QDate& data)
{
    // Qt::Saturday is 6 and Sunday is 7, so only those two days count.
    return data.dayOfWeek() >= Qt::Saturday;
}

} // namespace finpreferencia

using namespace finpreferencia;

void TfinPreferencia::DefineEntity()
{
    SetTableName(QStringLiteral("finPreferencia"));
    SetKeyField(QStringLiteral("PK_Preferencia"));
    SetRefreshCache(true);
}

void TfinPreferencia::ValidField(const QString& fieldName, bool allFields)
{
    // DESCRICAO is checked when all fields are validated or when that field is named, in any
    // letter case; an empty value records an error against that field.
    if ((allFields || fieldName.compare(QLatin1String("DESCRICAO"), Qt::CaseInsensitive) == 0) &&
        IsFieldEmpty(ValidQryField(QStringLiteral("DESCRICAO"))))
        AddError(QStringLiteral("Obrigatório informar o campo \"Descrição\" !"), QStringLiteral("DESCRICAO"));
}

int TfinPreferencia::CarregaPreferencia(const QString& tipo, int empresa)
{
    try {
        const int chaveEmpresa = empresa == 0 ? EmpresaSessao() : empresa;
        std::unique_ptr<TKxDataSet> empresas =
            Abre(QStringLiteral("SELECT FK_FINPREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = :EMPRESA"),
                 {{QStringLiteral("EMPRESA"), chaveEmpresa}});
        // When the company is not found, the call answers the key from an earlier call (0 on a
        // fresh object) and leaves every member as it was.
        if (empresas->IsEmpty())
            return m_pkPreferencia;
        // The key is stored before the preference row is read, so a missing preference row still
        // changes PkPreferencia while the other members keep their previous values.
        m_pkPreferencia = Inteiro(empresas->Fields(0));

        std::unique_ptr<TKxDataSet> pref =
            Abre(QStringLiteral("SELECT * FROM FINPREFERENCIA WHERE PK_PREFERENCIA = :PREFERENCIA"),
                 {{QStringLiteral("PREFERENCIA"), m_pkPreferencia}});
        if (pref->IsEmpty())
            return m_pkPreferencia;
        // Looks the column up by name in the preference row each time it is called.
        auto coluna = [&](const char* nome) { return pref->FieldByName(QString::fromLatin1(nome)); };

        const QString kind = tipo.trimmed().toUpper();
        // Reset before the kind is examined, so an unknown kind, or a movement type other than R,
        // C or D, leaves it 0.
        m_apropFinanPadrao = 0;
        if (kind == QLatin1String("CP")) {
            m_apropFinanPadrao = Inteiro(coluna("FK_APROPFINAN_CPAG"));
        } else if (kind == QLatin1String("CR")) {
            m_apropFinanPadrao = Inteiro(coluna("FK_APROPFINAN_CREC"));
        } else if (kind == QLatin1String("CC")) {
            // The movement kind comes from the validation data set, not from the preference: "R"
            // or "C" take the receivables appropriation and "D" the payables one.
            const QString movimento = ValidQryField(QStringLiteral("TipoMovto"))->AsString().trimmed().toUpper();
            if (movimento == QLatin1String("R") || movimento == QLatin1String("C"))
                m_apropFinanPadrao = Inteiro(coluna("FK_APROPFINAN_CREC"));
            else if (movimento == QLatin1String("D"))
                m_apropFinanPadrao = Inteiro(coluna("FK_APROPFINAN_CPAG"));
        }
        m_contaCorrenteCPag = Inteiro(coluna("FK_CONTACORRENTE_CPAG"));
        m_contaCorrenteCRec = Inteiro(coluna("FK_CONTACORRENTE_CREC"));
        m_chequePrevisaoPagto = coluna("CHEQPREVPAGTO")->AsString().trimmed() == QLatin1String("1");
        m_chequeCopiaInfoComple = coluna("CHEQCOPIAINFOCOMPLE")->AsString().trimmed() == QLatin1String("1");
        // A null collection type is kept as an empty string, which the defaults block below writes
        // back to the title as null.
        m_tipoCobranca = coluna("FK_TIPOCOBRANCA")->IsNull() ? QString() : coluna("FK_TIPOCOBRANCA")->AsString();

        // A title being typed by a caller that made its data set ours receives
        // the defaults; a preference being typed in the entity itself does not.
        TKxDataSet* titulo = GetValidQry();
        // DataSet() is the entity's own data set; only a different data set that is open and in
        // insert state gets the defaults, so a title being edited or browsed keeps its values.
        if (titulo != DataSet() && titulo->Active() && titulo->State() == dsInsert) {
            // The index is copied only when the preference has one, so a blank preference does not
            // clear the title's index.
            if (!IsFieldEmpty(coluna("FK_INDICE")))
                titulo->FieldByName(QStringLiteral("FK_INDICE"))->SetValue(coluna("FK_INDICE")->Value());
            if (kind == QLatin1String("CR")) {
                titulo->FieldByName(QStringLiteral("DIASPROTESTO"))->SetValue(coluna("DIASPROTESTO")->Value());
                titulo->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsInteger(m_contaCorrenteCRec);
            } else if (kind == QLatin1String("CP")) {
                titulo->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->SetAsInteger(m_contaCorrenteCPag);
            }
            // FindField lets title data sets without FK_TIPOCOBRANCA pass; when the field exists
            // it is always written, with null for an empty collection type.
            if (TKxField* cobranca = titulo->FindField(QStringLiteral("FK_TIPOCOBRANCA")))
                cobranca->SetValue(m_tipoCobranca.isEmpty() ? QVariant() : QVariant(m_tipoCobranca));
        }
        return m_pkPreferencia;
    } catch (const EKxAbort&) {
        throw;
    } catch (const EKxError& error) {
        throw EKxError(QStringLiteral("-Erro na busca das informações de Preferências do Financeiro!\r\n>> ") +
                       error.Message());
    }
}

int TfinPreferencia::GetInstrucaoCobranca(qint64 cliFor)
{
    std::unique_ptr<TKxDataSet> parte =
        Abre(QStringLiteral("SELECT FK_INSTRUCAOCOBRANCA FROM ALLCLIFOR WHERE PK_CLIFOR = :CLIFOR"),
             {{QStringLiteral("CLIFOR"), cliFor}});
    // The party's instruction wins only when its row exists and the key is not 0; a null or 0
    // falls back to the session company's instruction.
    if (!parte->IsEmpty() && Inteiro(parte->Fields(0)) != 0)
        return Inteiro(parte->Fields(0));
    std::unique_ptr<TKxDataSet> empresa =
        Abre(QStringLiteral("SELECT FK_INSTRUCAOCOBRANCA FROM ALLEMPRESAS WHERE PK_EMPRESAS = :EMPRESA"),
             {{QStringLiteral("EMPRESA"), EmpresaSessao()}});
    return empresa->IsEmpty() ? 0 : Inteiro(empresa->Fields(0));
}

bool TfinPreferencia::UsaDistribuicaoLucros()
{
    return FlagDaSessao(QStringLiteral("DISTRIBUICAOLUCROS"), QStringLiteral("1"));
}

bool TfinPreferencia::ExigeCentroCusto()
{
    return FlagDaSessao(QStringLiteral("EXIGIRCENTROCUSTO"), QStringLiteral("1"));
}

bool TfinPreferencia::ProrrogaVencimento()
{
    // Postponement is the value P of PRORROGAATENCIPAVENCTOTIT; any other value, or no preference
    // row, means dates are brought forward.
    return FlagDaSessao(QStringLiteral("PRORROGAATENCIPAVENCTOTIT"), QStringLiteral("P"));
}

bool TfinPreferencia::ConsideraAplicacoes()
{
    // The only flag that also filters the preference row by the session company's key.
    return FlagDaSessao(QStringLiteral("CONSIDERARAPLICACOES"), QStringLiteral("1"), true);
}

QDate TfinPreferencia::AjustaDataUtil(bool prorroga, int municipio, const QDate& data)
{
    // Due dates move off any holiday row of the date, municipal ones too, and
    // off the fixed holidays ("dd/mm"), unlike the bank movement's next business
    // day; the municipality does not narrow the test.
    Q_UNUSED(municipio);
    // An invalid date comes back unchanged, without any query.
    if (!data.isValid())
        return data;
    bool feriado = !Abre(QStringLiteral("SELECT FIRST 1 DATA FROM ALLFERIADO WHERE DATA = :DATA"),
                         {{QStringLiteral("DATA"), data}})
                        ->IsEmpty();
    if (!feriado) {
        // The fixed-holiday keys are matched by their day and month digits, two digits each with a
        // leading zero, as the "dd" and "MM" formats give.
        const QString dia = data.toString(QStringLiteral("dd"));
        const QString mes = data.toString(QStringLiteral("MM"));
        feriado = !Abre(QStringLiteral("SELECT FIRST 1 PK_FERIADOFIXO FROM ALLFERIADOFIXO "
                                       "WHERE KX_SUBSTR(PK_FERIADOFIXO, 1, 2) = :DIA "
                                       "AND KX_SUBSTR(PK_FERIADOFIXO, 4, 5) = :MES"),
                        {{QStringLiteral("DIA"), dia}, {QStringLiteral("MES"), mes}})
                       ->IsEmpty();
    }
    const int passo = prorroga ? 1 : -1;
    QDate resultado = data;
    // One step is taken off a holiday, and the day reached is tested only for weekends, not for
    // holidays again. With prorroga, a Friday holiday goes to Saturday, then Sunday, then Monday;
    // backward, a Monday holiday goes to Sunday, then Saturday, then Friday.
    if (feriado)
        resultado = resultado.addDays(passo);
    while (FimDeSemana(resultado))
        resultado = resultado.addDays(passo);
    return resultado;
}

int TfinPreferencia::GetMunicipioCliFor(qint64 cliFor)
{
    return TContaCorrenteDAO::MunicipioCliFor(cliFor);
}

int TfinPreferencia::GetFornecedorImposto(int imposto)
{
    // Reads the key left by CarregaPreferencia; before that call the key is 0.
    std::unique_ptr<TKxDataSet> query =
        Abre(QStringLiteral("SELECT FK_CLIFOR FROM FINPREFERENCIAIMPOSTO "
                            "WHERE FK_PREFERENCIA = :PREFERENCIA AND FK_IMPOSTO = :IMPOSTO"),
             {{QStringLiteral("PREFERENCIA"), m_pkPreferencia}, {QStringLiteral("IMPOSTO"), imposto}});
    return query->IsEmpty() ? 0 : Inteiro(query->Fields(0));
}

QDate TfinPreferencia::CalculaVencimentoImposto(int imposto, const QDate& emissaoNota, const QDate& vencimentoTitulo)
{
    std::unique_ptr<TKxDataSet> regra =
        Abre(QStringLiteral("SELECT * FROM FINPREFERENCIAIMPOSTO "
                            "WHERE FK_PREFERENCIA = :PREFERENCIA AND FK_IMPOSTO = :IMPOSTO "
                            "ORDER BY PK_PREFERENCIAIMPOSTO"),
             {{QStringLiteral("PREFERENCIA"), m_pkPreferencia}, {QStringLiteral("IMPOSTO"), imposto}});
    // Several rule rows may exist for the tax; only the first by key is read below.
    if (regra->IsEmpty())
        return QDate();
    std::unique_ptr<TKxDataSet> nomeImposto =
        Abre(QStringLiteral("SELECT DESCRICAO FROM FINIMPOSTO WHERE PK_IMPOSTO = :IMPOSTO"),
             {{QStringLiteral("IMPOSTO"), imposto}});
    // The description only feeds the error messages; a missing tax leaves it empty.
    const QString descricao = nomeImposto->IsEmpty() ? QString() : nomeImposto->Fields(0)->AsString();

    const QString referencia = regra->FieldByName(QStringLiteral("CALCULONFREF"))->AsString().trimmed();
    QDate base;
    // "E" bases the date on the note's issue date and "T" on the title's due date; any other code
    // raises an error that names it.
    if (referencia == QLatin1String("E"))
        base = emissaoNota;
    else if (referencia == QLatin1String("T"))
        base = vencimentoTitulo;
    else
        throw EKxError(QStringLiteral("-Cálculo [") + referencia +
                       QStringLiteral("] Inválido da Data de Vencimento do Imposto !"));
    // A null base date from the caller gives a null result before any rule is applied.
    if (!base.isValid())
        return QDate();

    const QString programa = regra->FieldByName(QStringLiteral("PROGRAMAVENCTO"))->AsString().trimmed();
    if (programa == QLatin1String("D")) {
        const int diaFixo = Inteiro(regra->FieldByName(QStringLiteral("DIAFIXO")));
        if (diaFixo <= 0)
            return QDate();
        // Walks 61 days starting at the base itself. With DIAFIXO 10 and a base on the 20th, the
        // answer is the 10th of the next month, and a base on the 10th answers the base. A day
        // number no month has, such as 32, gives null.
        for (QDate dia = base; dia <= base.addDays(60); dia = dia.addDays(1)) {
            if (dia.day() == diaFixo)
                return dia;
        }
        return QDate();
    }
    if (programa == QLatin1String("S")) {
        // The weekday in the week after the week of the base date (weeks run Sunday to Saturday).
        const int diaSemana = Inteiro(regra->FieldByName(QStringLiteral("DIASEMANA")));
        if (diaSemana <= 0)
            return QDate();
        bool passouFimDeSemana = false;
        // Starts the day after the base. With a Wednesday base and DIASEMANA 3 (Tuesday), Saturday
        // is passed first, so the coming Tuesday is returned. With a Monday base and 5 (Thursday),
        // Thursday comes before any weekend, so seven days are added. A value above 7 never
        // matches and gives null.
        for (QDate dia = base.addDays(1); dia <= base.addDays(60); dia = dia.addDays(1)) {
            if (FimDeSemana(dia))
                passouFimDeSemana = true;
            if (DiaDaSemana(dia) == diaSemana)
                return passouFimDeSemana ? dia : dia.addDays(7);
        }
        return QDate();
    }
    if (programa == QLatin1String("T")) {
        const int config = Inteiro(regra->FieldByName(QStringLiteral("FK_IMPOSTOCONFIG")));
        std::unique_ptr<TKxDataSet> tabela =
            Abre(QStringLiteral("SELECT PK_IMPOSTOCONFIG FROM FINIMPOSTOCONFIG WHERE PK_IMPOSTOCONFIG = :CONFIG"),
                 {{QStringLiteral("CONFIG"), config}});
        // Unlike a missing rule, a missing configuration raises an error that asks for the agenda
        // to be configured.
        if (tabela->IsEmpty())
            throw EKxError(QStringLiteral("-Data Vencimento não encontrada na \"Tabela de Vencto. de Impostos\" !\r\n"
                                          "Configure as informações de agendamento no \"Módulo de Preferências "
                                          "Financeiro\""));
        // Picks the first item by key whose day range holds the base's day and whose month is the
        // base's month; the year is not part of the match.
        std::unique_ptr<TKxDataSet> item =
            Abre(QStringLiteral("SELECT FIRST 1 DTPAGAMENTO FROM FINIMPOSTOCONFIGITEM "
                                "WHERE FK_IMPOSTOCONFIG = :CONFIG AND PERIODO_DIAINICIAL <= :DIA "
                                "AND PERIODO_DIAFINAL >= :DIA AND PERIODO_MES = :MES "
                                "ORDER BY PK_IMPOSTOCONFIGITEM"),
                 {{QStringLiteral("CONFIG"), config},
                  {QStringLiteral("DIA"), base.day()},
                  {QStringLiteral("MES"), base.month()}});
        if (item->IsEmpty())
            throw EKxError(QStringLiteral("-Não foi encontrado o Agendamento para Vencimento do Título de "
                                          "Imposto [") +
                           descricao + QStringLiteral("] !"));
        const QDate pagamento = item->Fields(0)->AsDate();
        // A payment date before the connection's current date is refused with an error rather than
        // returned.
        if (Connection()->DATE() > pagamento)
            throw EKxError(QStringLiteral("-Data Vencimento [") + pagamento.toString(QStringLiteral("dd/MM/yyyy")) +
                           QStringLiteral("] Calculada para o Imposto [") + descricao + QStringLiteral("]\r\n") +
                           QStringLiteral("Inferior a Data do Sistema !\r\nConfigure as informações de agendamento "
                                          "no \"Módulo de Preferências Financeiro\""));
        return pagamento;
    }
    // Any other program code gives null.
    return QDate();
}

QDate TfinPreferencia::AjustaVencimentoImposto(int imposto, const QDate& data)
{
    // The method is static, so it reads the tax's first rule row by key across all preferences,
    // not the loaded one.
    std::unique_ptr<TKxDataSet> regra =
        Abre(QStringLiteral("SELECT FIRST 1 AJUSTEVENCTO FROM FINPREFERENCIAIMPOSTO WHERE FK_IMPOSTO = :IMPOSTO "
                            "ORDER BY PK_PREFERENCIAIMPOSTO"),
             {{QStringLiteral("IMPOSTO"), imposto}});
    const QString ajuste = regra->IsEmpty() ? QString() : regra->Fields(0)->AsString().trimmed();
    // "O" follows the preference's postponement flag, "A" always moves back and "P" always moves
    // forward, each with municipality 0; no rule or any other code gives null.
    if (ajuste == QLatin1String("O"))
        return AjustaDataUtil(ProrrogaVencimento(), 0, data);
    if (ajuste == QLatin1String("A"))
        return AjustaDataUtil(false, 0, data);
    if (ajuste == QLatin1String("P"))
        return AjustaDataUtil(true, 0, data);
    return QDate();
}

QDate TfinPreferencia::DiaUtilAnterior(const QDate& data)
{
    QDate dia = data;
    // Holidays are not consulted; an invalid date stops the loop and comes back as given.
    while (dia.isValid() && FimDeSemana(dia))
        dia = dia.addDays(-1);
    return dia;
}

TSqlComando TfinPreferencia::SqlApropriacoesPreferencia(qint64 preferencia, qint64 plano)
{
    // One appropriation slot in three spellings: the root of the output aliases, the fragment of
    // the preference column, and the fragment of the plan view's alias.
    struct TSlot {
        const char* nome;   // Desconto, Abatimento...
        const char* coluna; // desc, abat...
        const char* curto;  // Desc, Abat...
    };
    static const TSlot posicoes[] = {
        {"Desconto", "desc", "Desc"},          {"Abatimento", "abat", "Abat"},
        {"Adiantamento", "adian", "Adian"},    {"OutrasDeducoes", "outdedu", "OutDedu"},
        {"Juros", "juros", "Juros"},           {"Multa", "multa", "Multa"},
        {"OutrosAcrescimos", "outacre", "OutAcre"},
    };
    static const char* const lados[] = {"Pag", "Rec"};

    QStringList colunas;
    QStringList juncoes;
    // Two sides times seven slots give fourteen appropriations with four columns each, fifty-six
    // in all. For Juros on Rec, the column is finPref.fk_apropfinan_juros_rec, read as
    // CodigoJurosRec and joined through the aliases apropJurosRec and grupoJurosRec.
    for (const char* lado : lados) {
        const QString sufixo = QString::fromLatin1(lado);
        for (const TSlot& posicao : posicoes) {
            const QString nome = QString::fromLatin1(posicao.nome) + sufixo;
            const QString coluna =
                QStringLiteral("finPref.fk_apropfinan_") + QString::fromLatin1(posicao.coluna) + QLatin1Char('_') +
                sufixo.toLower();
            const QString aprop = QStringLiteral("aprop") + nome;
            const QString grupo = QStringLiteral("grupo") + nome;
            colunas << coluna + QStringLiteral(" AS Codigo") + nome
                    << aprop + QStringLiteral(".descricao AS Descricao") + nome
                    << aprop + QStringLiteral(".operacional AS Operacional") + nome
                    << grupo + QStringLiteral(".codigo AS Grupo") + nome;
            juncoes << QStringLiteral(" LEFT JOIN finapropfinan ") + aprop + QStringLiteral(" ON ") + aprop +
                           QStringLiteral(".pk_apropfinan = ") + coluna;
            // Without a plan, the group is the appropriation's own group. With a plan, the plan
            // view's row for the appropriation and that plan's group are joined, both bound to
            // :PLANO.
            if (plano <= 0) {
                juncoes << QStringLiteral(" LEFT JOIN finapropfinangrupo ") + grupo + QStringLiteral(" ON ") + aprop +
                               QStringLiteral(".fk_apropfinangrupo = ") + grupo +
                               QStringLiteral(".pk_apropfinangrupo");
            } else {
                // The view alias uses the short spelling, for example AproPlaAproJurosRec, and is
                // unique per slot and side, so the joins do not collide.
                const QString vista = QStringLiteral("AproPlaApro") + QString::fromLatin1(posicao.curto) + sufixo;
                juncoes << QStringLiteral(" LEFT JOIN view_apropplanoalternativo ") + vista + QStringLiteral(" ON (") +
                               vista + QStringLiteral(".fk_apropfinan = ") + coluna + QStringLiteral(" AND ") + vista +
                               QStringLiteral(".fk_apropplano = :PLANO)")
                        << QStringLiteral(" LEFT JOIN finapropplanogrupo ") + grupo + QStringLiteral(" ON (") + grupo +
                               QStringLiteral(".pk_apropplanogrupo = ") + vista +
                               QStringLiteral(".fk_apropplanogrupo AND ") + grupo +
                               QStringLiteral(".fk_apropplano = :PLANO)");
            }
        }
    }
    TSqlComando comando;
    comando.Sql = QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM finpreferencia finPref") + juncoes.join(QString()) +
                  QStringLiteral(" WHERE finPref.pk_preferencia = :PREFERENCIA");
    comando.Params.insert(QStringLiteral("PREFERENCIA"), preferencia);
    // PLANO is bound only when the statement names it.
    if (plano > 0)
        comando.Params.insert(QStringLiteral("PLANO"), plano);
    return comando;
}

TSqlComando TfinPreferencia::SqlSelLancBaixaRetCNAB(qint64 preferencia)
{
    return {QStringLiteral("SELECT finPref.sellancbaixaretcnab FROM finpreferencia finPref "
                           "WHERE finPref.pk_preferencia = :PREFERENCIA"),
            {{QStringLiteral("PREFERENCIA"), preferencia}}};
}

QDate TfinPreferencia::CalculaVencimento(int parcela, qint64 cliFor, const QDate& base, bool ajustaFeriado,
                                         const QString& periodicidade, const QString& tipo)
{
    // Instalment 1, or 0 and below, adds no period; instalment 3 adds two.
    const int periodos = qMax(parcela, 1) - 1;
    // Without a party, the periodicity, holidays and credit days are ignored and the step is
    // monthly: instalment 3 gives the base plus two months.
    if (cliFor <= 0)
        return base.addMonths(periodos);

    const int instrucao = GetInstrucaoCobranca(cliFor);
    int diasCredito = 0;
    if (instrucao != 0) {
        std::unique_ptr<TKxDataSet> query =
            Abre(QStringLiteral("SELECT DIASCREDITO FROM FININSTRUCAOCOBRANCA WHERE PK_INSTRUCAOCOBRANCA = :INSTRUCAO"),
                 {{QStringLiteral("INSTRUCAO"), instrucao}});
        diasCredito = query->IsEmpty() ? 0 : Inteiro(query->Fields(0));
    }

    const QString codigo = periodicidade.trimmed().toUpper();
    QDate data;
    // For example, "Q" with instalment 3 adds 30 days, and "B" with instalment 2 adds two months.
    if (codigo == QLatin1String("S"))
        data = base.addDays(7LL * periodos);
    else if (codigo == QLatin1String("Q"))
        data = base.addDays(15LL * periodos);
    else if (codigo == QLatin1String("B"))
        data = base.addMonths(2 * periodos);
    else if (codigo == QLatin1String("T"))
        data = base.addMonths(3 * periodos);
    else if (codigo == QLatin1String("6"))
        data = base.addMonths(6 * periodos);
    else if (codigo == QLatin1String("A"))
        data = base.addMonths(12 * periodos);
    else
        data = base.addMonths(periodos);

    // When no adjustment is asked, prorroga stays false, so the receivable shift below moves dates
    // backward off days off.
    bool prorroga = false;
    int municipio = 0;
    if (ajustaFeriado) {
        prorroga = ProrrogaVencimento();
        municipio = GetMunicipioCliFor(cliFor);
        // A day off reached by the first shift is left by the second.
        data = AjustaDataUtil(prorroga, municipio, AjustaDataUtil(prorroga, municipio, data));
    }
    // Only "R", in any case, adds the instruction's credit days after the holiday shift and shifts
    // the result again; every other kind ends with the date above.
    if (tipo.trimmed().compare(QLatin1String("R"), Qt::CaseInsensitive) == 0)
        data = AjustaDataUtil(prorroga, municipio, data.addDays(diasCredito));
    return data;
}

bool TfinPreferencia::ConciliaRetorno(const QString& tipo)
{
    // The kind names the column read, so only the two known kinds are asked.
    const QString kind = tipo.trimmed().toUpper();
    QString coluna;
    if (kind == QLatin1String("CNAB"))
        coluna = QStringLiteral("CONCILIARRETORNOCNAB");
    else if (kind == QLatin1String("PAGFOR"))
        coluna = QStringLiteral("CONCILIARRETORNOPAGFOR");
    else
        return false;
    // Reads the first preference row that carries the session company's key directly, not the one
    // linked through ALLEMPRESAS.
    std::unique_ptr<TKxDataSet> query =
        Abre(QStringLiteral("SELECT ") + coluna +
                 QStringLiteral(" AS q FROM FINPREFERENCIA WHERE FK_EMPRESAS = :EMPRESA"),
             {{QStringLiteral("EMPRESA"), EmpresaSessao()}});
    return !query->IsEmpty() && query->Fields(0)->AsString().trimmed() == QLatin1String("1");
}
