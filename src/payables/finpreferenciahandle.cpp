#include "finpreferenciahandle.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "sqlcomando.h"

#include <QVariantList>

namespace finpreferenciahandle {

QVariant Valor(TKxDataSet* dataSet, const QString& campo)
{
    return dataSet->FieldByName(campo)->Value();
}

void Copia(TKxDataSet* origem, TKxDataSet* destino, const QStringList& campos)
{
    for (const QString& campo : campos)
        destino->FieldByName(campo)->SetValue(Valor(origem, campo));
}

// Null, blank or not a whole number above zero.
int Inteiro(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    if (field->IsNull())
        return 0;
    bool ok = false;
    const int valor = field->AsString().trimmed().toInt(&ok);
    return ok ? valor : 0;
}

bool Vazio(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() || field->AsString().trimmed().isEmpty();
}

QString Texto(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    return field->IsNull() ? QString() : field->AsString().trimmed();
}

}  // namespace finpreferenciahandle

TFinPreferenciaHandle::TEmpresaVinculo TFinPreferenciaHandle::VinculoEmpresa(int empresa, int preferencia)
{
    const TSqlComando comando{QStringLiteral("SELECT PK_EMPRESAS, FK_FINPREFERENCIA, NOMEEMPRESA FROM ALLEMPRESAS "
                                             "WHERE PK_EMPRESAS = :PK_EMPRESAS"),
                              {{QStringLiteral("PK_EMPRESAS"), empresa}}};
    std::unique_ptr<TKxDataSet> query = comando.CriaQuery();
    query->Open();
    TEmpresaVinculo vinculo;
    if (query->IsEmpty())
        return vinculo;
    vinculo.NomeEmpresa = query->FieldByName(QStringLiteral("NOMEEMPRESA"))->AsString().trimmed();
    TKxField* atual = query->FieldByName(QStringLiteral("FK_FINPREFERENCIA"));
    if (atual->IsNull() || atual->AsInteger() == 0)
        vinculo.Vinculo = TVinculo::Nenhum;
    else if (atual->AsInteger() == preferencia)
        vinculo.Vinculo = TVinculo::Mesma;
    else
        vinculo.Vinculo = TVinculo::Outra;
    return vinculo;
}

QString TFinPreferenciaHandle::PerguntaVinculo(const TEmpresaVinculo& vinculo)
{
    switch (vinculo.Vinculo) {
    case TVinculo::Nenhum:
        return QStringLiteral("Não existe nenhuma configuração de preferência financeira,\r\nassociada à Empresa [") +
               vinculo.NomeEmpresa + QStringLiteral("]\r\nDeseja associá-la a esta preferência?");
    case TVinculo::Outra:
        return QStringLiteral("A preferência financeira da Empresa [") + vinculo.NomeEmpresa +
               QStringLiteral("]\r\nestá com outra configuração. Deseja atualizá-la com esta preferência?");
    case TVinculo::Mesma:
        break;
    }
    return {};
}

void TFinPreferenciaHandle::VinculaEmpresa(int empresa, int preferencia)
{
    GetDefaultConnection()->RunInTransaction([&](TFbTransaction&) {
        const TSqlComando comando{QStringLiteral("SELECT PK_EMPRESAS, FK_FINPREFERENCIA FROM ALLEMPRESAS "
                                                 "WHERE PK_EMPRESAS = :PK_EMPRESAS"),
                                  {{QStringLiteral("PK_EMPRESAS"), empresa}}};
        std::unique_ptr<TKxDataSet> empresaRow = comando.CriaQuery();
        empresaRow->Open();
        if (empresaRow->IsEmpty())
            return;
        empresaRow->Edit();
        empresaRow->FieldByName(QStringLiteral("FK_FINPREFERENCIA"))->SetValue(preferencia);
        empresaRow->Post();
        empresaRow->ApplyChanges();
    });
}

bool TFinPreferenciaHandle::PeriodoSobreposto(int impostoConfig, int item, int diaInicial, int diaFinal, int mes,
                                              const QDate& pagamento, const QDate& hoje)
{
    if (!pagamento.isValid())
        return false;
    const QDate inicioMes(hoje.year(), pagamento.month(), 1);
    const QDate fimMes = inicioMes.addMonths(1).addDays(-1);
    // Any shared day is an overlap: the due date must not depend on which row is read first.
    const TSqlComando comando{
        QStringLiteral("SELECT FIRST 1 PK_IMPOSTOCONFIGITEM FROM FINIMPOSTOCONFIGITEM "
                       "WHERE FK_IMPOSTOCONFIG = :CONFIG AND PK_IMPOSTOCONFIGITEM <> :ITEM "
                       "AND PERIODO_DIAINICIAL <= :DIAFINAL AND PERIODO_DIAFINAL >= :DIAINICIAL "
                       "AND PERIODO_MES = :MES AND DTPAGAMENTO >= :INICIO AND DTPAGAMENTO <= :FIM"),
        {{QStringLiteral("CONFIG"), impostoConfig},
         {QStringLiteral("ITEM"), item},
         {QStringLiteral("DIAFINAL"), diaFinal},
         {QStringLiteral("DIAINICIAL"), diaInicial},
         {QStringLiteral("MES"), mes},
         {QStringLiteral("INICIO"), inicioMes},
         {QStringLiteral("FIM"), fimMes}}};
    return comando.PrimeiroValor().isValid();
}

QString TFinPreferenciaHandle::DescricaoImportada(int empresa)
{
    const TSqlComando comando{QStringLiteral("SELECT COUNT(*) + 1 AS PROXSEQ FROM FINPREFERENCIA "
                                             "WHERE FK_EMPRESAS = :PK_EMPRESAS"),
                              {{QStringLiteral("PK_EMPRESAS"), empresa}}};
    const int sequencia = comando.PrimeiroValor().toInt();
    return QStringLiteral("PREFERENCIA FINANCEIRA ") + QStringLiteral("%1").arg(sequencia, 3, 10, QLatin1Char('0'));
}

QString TFinPreferenciaHandle::SqlOrigensImportacao()
{
    return QStringLiteral(
        "SELECT PK_PREFERENCIA, PREF.DESCRICAO, PREF.FK_EMPRESAS, EMP.NOMEREDUZIDO, FK_INDICE, "
        "FK_CONTACORRENTE_CREC, FK_CONTACORRENTE_CPAG, FK_APROPFINAN_CREC, FK_APROPFINAN_CPAG, "
        "CONCILIARRETORNOCNAB, CONCILIARRETORNOPAGFOR, PRORROGARVENCTOPARATITULOS, PRORROGARVENCTOPARAIMPOSTOS, "
        "DISTRIBUICAOLUCROS, ACEITAADIANTAMENTO, EXIGIRCENTROCUSTO, CONSIDERARAPLICACOES, CONSIDERARINADIMPLENCIA, "
        "PRORROGAATENCIPAVENCTOTIT, DIASPROTESTO, CHEQPREVPAGTO, SIMBOLOEXTENSOCHEQUE, PREENCHEEXTENSOCHEQUE, "
        "CHEQCOPIAINFOCOMPLE, FK_TIPOCOBRANCA "
        "FROM FINPREFERENCIA PREF, ALLEMPRESAS EMP WHERE (PREF.FK_EMPRESAS=EMP.PK_EMPRESAS)");
}

void TFinPreferenciaHandle::Importa(int origem, TKxDataSet* preferencia, TKxDataSet* impostos, int empresa)
{
    using namespace finpreferenciahandle;
    if (preferencia->State() == dsEdit)
        throw EKxError(QStringLiteral("-Processo somente autorizado na inclusão de uma nova preferência financeira !"));
    TKxConnection* conexao = GetDefaultConnection();
    try {
        const TSqlComando sqlOrigem{SqlOrigensImportacao() + QStringLiteral(" AND PREF.PK_PREFERENCIA = :ORIGEM"),
                                    {{QStringLiteral("ORIGEM"), origem}}};
        std::unique_ptr<TKxDataSet> fonte = sqlOrigem.CriaQuery();
        fonte->Open();
        if (fonte->IsEmpty())
            throw EKxError(QStringLiteral("Preferência de origem não encontrada."));

        const QString descricao = DescricaoImportada(empresa);
        if (preferencia->State() != dsInsert)
            preferencia->Append();
        preferencia->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetValue(empresa);
        preferencia->FieldByName(QStringLiteral("DESCRICAO"))->SetValue(descricao);
        Copia(fonte.get(), preferencia, {QStringLiteral("FK_APROPFINAN_CREC"), QStringLiteral("FK_APROPFINAN_CPAG")});
        // Bank accounts belong to one company.
        if (fonte->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger() == empresa)
            Copia(fonte.get(), preferencia,
                  {QStringLiteral("FK_CONTACORRENTE_CREC"), QStringLiteral("FK_CONTACORRENTE_CPAG")});
        Copia(fonte.get(), preferencia,
              {QStringLiteral("CONCILIARRETORNOCNAB"), QStringLiteral("CONCILIARRETORNOPAGFOR"),
               QStringLiteral("PRORROGARVENCTOPARATITULOS"), QStringLiteral("PRORROGARVENCTOPARAIMPOSTOS"),
               QStringLiteral("DISTRIBUICAOLUCROS"), QStringLiteral("ACEITAADIANTAMENTO"),
               QStringLiteral("EXIGIRCENTROCUSTO"), QStringLiteral("CONSIDERARAPLICACOES"),
               QStringLiteral("CONSIDERARINADIMPLENCIA"), QStringLiteral("PRORROGAATENCIPAVENCTOTIT"),
               QStringLiteral("DIASPROTESTO"), QStringLiteral("FK_INDICE"), QStringLiteral("CHEQPREVPAGTO"),
               QStringLiteral("SIMBOLOEXTENSOCHEQUE"), QStringLiteral("PREENCHEEXTENSOCHEQUE"),
               QStringLiteral("CHEQCOPIAINFOCOMPLE"), QStringLiteral("FK_TIPOCOBRANCA")});
        preferencia->Post();
        const QVariant chave = Valor(preferencia, QStringLiteral("PK_PREFERENCIA"));

        const TSqlComando sqlImpostos{QStringLiteral("SELECT * FROM FINPREFERENCIAIMPOSTO "
                                                     "WHERE FK_PREFERENCIA = :ORIGEM ORDER BY PK_PREFERENCIAIMPOSTO"),
                                      {{QStringLiteral("ORIGEM"), origem}}};
        std::unique_ptr<TKxDataSet> fonteImpostos = sqlImpostos.CriaQuery();
        fonteImpostos->Open();
        if (!impostos->Active())
            impostos->Open();
        for (fonteImpostos->First(); !fonteImpostos->Eof(); fonteImpostos->Next()) {
            const QVariant imposto = Valor(fonteImpostos.get(), QStringLiteral("FK_IMPOSTO"));
            if (impostos->Locate(QStringLiteral("FK_PREFERENCIA;FK_IMPOSTO"), QVariantList{chave, imposto}))
                impostos->Edit();
            else
                impostos->Append();
            impostos->FieldByName(QStringLiteral("FK_PREFERENCIA"))->SetValue(chave);
            Copia(fonteImpostos.get(), impostos,
                  {QStringLiteral("FK_IMPOSTO"), QStringLiteral("FK_CLIFOR"), QStringLiteral("PROGRAMAVENCTO"),
                   QStringLiteral("DIAFIXO"), QStringLiteral("DIASEMANA"), QStringLiteral("SEMANACORRENTE"),
                   QStringLiteral("PERMITEPARCELAMENTO"), QStringLiteral("CALCULONFREF")});
            impostos->Post();
        }

        TKxTransacao transacao(conexao);
        preferencia->ApplyChanges();
        if (impostos->MasterTable() != preferencia)
            impostos->ApplyChanges();
        transacao.Commit();
    } catch (const EKxAbort&) {
        throw;
    } catch (const std::exception& erro) {
        throw EKxError(QStringLiteral("Erro na importação dos dados de \"Preferência Financeira\"\r\n") +
                       QString::fromUtf8(erro.what()));
    }
}

TFinPreferenciaHandle::TRecusa TFinPreferenciaHandle::ValidaImposto(TKxDataSet* imposto)
{
    using namespace finpreferenciahandle;
    if (Inteiro(imposto, "FK_IMPOSTO") <= 0)
        return {QStringLiteral("FK_IMPOSTO"), QStringLiteral("Obrigatório informar o campo \"Imposto\" !")};
    const QString programa = Texto(imposto, "PROGRAMAVENCTO");
    if (programa.isEmpty())
        return {QStringLiteral("PROGRAMAVENCTO"),
                QStringLiteral("Obrigatório informar o campo \"Programação Vencto.\" !")};
    if (programa == QLatin1String("D") && Inteiro(imposto, "DIAFIXO") <= 0)
        return {QStringLiteral("DIAFIXO"), QStringLiteral("Obrigatório informar o \"Dia Fixo do Mês\" !")};
    if (programa == QLatin1String("S")) {
        if (Inteiro(imposto, "DIASEMANA") <= 0)
            return {QStringLiteral("DIASEMANA"), QStringLiteral("Obrigatório informar o \"Dia Fixo da Semana\" !")};
        const QString semana = Texto(imposto, "SEMANACORRENTE");
        if (semana != QLatin1String("C") && semana != QLatin1String("S"))
            return {QStringLiteral("SEMANACORRENTE"), QStringLiteral("Obrigatório informar o \"Semana\" !")};
    }
    if (Texto(imposto, "CALCULONFREF").isEmpty())
        return {QStringLiteral("CALCULONFREF"),
                QStringLiteral("Obrigatório informar o \"Cálculo Vencto. Imposto\" !")};
    if (Inteiro(imposto, "FK_CLIFOR") <= 0)
        return {QStringLiteral("FK_CLIFOR"), QStringLiteral("Obrigatório informar o \"Fornecedor\" para o Imposto !")};
    return {};
}

TFinPreferenciaHandle::TRecusa TFinPreferenciaHandle::ValidaConfiguracao(TKxDataSet* config, TKxDataSet* item,
                                                                          const QDate& hoje)
{
    using namespace finpreferenciahandle;
    if (Vazio(config, "DESCRICAO"))
        return {QStringLiteral("DESCRICAO"), QStringLiteral("Obrigatório informar o campo \"Descrição\"")};
    if (Inteiro(config, "FK_IMPOSTO") <= 0)
        return {QStringLiteral("FK_IMPOSTO"), QStringLiteral("Obrigatório informar o campo \"Imposto\"")};
    // A table is saved with a complete current row: without rows it cannot be saved.
    const bool semLinha = !item->Active() || item->IsEmpty();
    if (semLinha || Vazio(item, "PERIODO_DIAINICIAL"))
        return {QStringLiteral("PERIODO_DIAINICIAL"), QStringLiteral("Obrigatório informar o campo \"Dia Inicial\"")};
    const int inicial = Inteiro(item, "PERIODO_DIAINICIAL");
    if (inicial < 1 || inicial > 32)
        return {QStringLiteral("PERIODO_DIAINICIAL"), QStringLiteral("\"Dia Inicial\" Inválido !")};
    if (Vazio(item, "PERIODO_DIAFINAL"))
        return {QStringLiteral("PERIODO_DIAFINAL"), QStringLiteral("Obrigatório informar o campo \"Dia Final\"")};
    const int final = Inteiro(item, "PERIODO_DIAFINAL");
    if (final < 1 || final > 32)
        return {QStringLiteral("PERIODO_DIAFINAL"), QStringLiteral("\"Dia Final\" Inválido !")};
    if (Inteiro(item, "PERIODO_MES") <= 0)
        return {QStringLiteral("PERIODO_MES"), QStringLiteral("Obrigatório informar o campo \"Mês do Pagamento\"")};
    if (Vazio(item, "DTPAGAMENTO"))
        return {QStringLiteral("DTPAGAMENTO"), QStringLiteral("Obrigatório informar o campo \"Data Pagamento\"")};
    const QDate pagamento = item->FieldByName(QStringLiteral("DTPAGAMENTO"))->AsDateTime().date();
    const int mes = Inteiro(item, "PERIODO_MES");
    // The first day of the interval in this year; a day past the month's end is its last day.
    const QDate inicioMes(hoje.year(), qBound(1, mes, 12), 1);
    const QDate inicio = inicioMes.addDays(qMin(inicial, inicioMes.daysInMonth()) - 1);
    if (pagamento < inicio)
        return {QStringLiteral("DTPAGAMENTO"), QStringLiteral("\"Data Pagamento\" inferior ao \"Mês do Intervalo\"")};
    return {};
}

TFinPreferenciaHandle::TRecusa TFinPreferenciaHandle::ValidaAgendamento(TKxDataSet* item, const QDate& hoje)
{
    using namespace finpreferenciahandle;
    if (Inteiro(item, "PERIODO_DIAINICIAL") <= 0)
        return {QStringLiteral("PERIODO_DIAINICIAL"), QStringLiteral("Obrigatório informar o campo \"Dia Inicial\"")};
    if (Inteiro(item, "PERIODO_DIAFINAL") <= 0)
        return {QStringLiteral("PERIODO_DIAFINAL"), QStringLiteral("Obrigatório informar o campo \"Dia Final\"")};
    if (Inteiro(item, "PERIODO_MES") <= 0)
        return {QStringLiteral("PERIODO_MES"), QStringLiteral("Obrigatório informar o campo \"Mês do Intevalo\"")};
    if (Vazio(item, "DTPAGAMENTO"))
        return {QStringLiteral("DTPAGAMENTO"), QStringLiteral("Obrigatório informar o campo \"Data Pagamento\"")};
    const QDate pagamento = item->FieldByName(QStringLiteral("DTPAGAMENTO"))->AsDateTime().date();
    if (PeriodoSobreposto(Inteiro(item, "FK_IMPOSTOCONFIG"), Inteiro(item, "PK_IMPOSTOCONFIGITEM"),
                          Inteiro(item, "PERIODO_DIAINICIAL"), Inteiro(item, "PERIODO_DIAFINAL"),
                          Inteiro(item, "PERIODO_MES"), pagamento, hoje))
        return {QStringLiteral("PERIODO_DIAINICIAL"), QStringLiteral("Período de Agendamento já Informado !")};
    return {};
}
