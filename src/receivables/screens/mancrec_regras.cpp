// The field rules, the apportionment check and the navigator hooks of the
// receivable titles screen.
#include "mancrec.h"

#include "mancrecacoes.h"
#include "mancrecdocbaixacons.h"

#include "crecdao.h"
#include "fincrec.h"

#include "erpinfo.h"
#include "finpreferencia.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxerrorcheck.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "manapropfinanrateio.h"
#include "manfollowup.h"
#include "manimpostorateio.h"
#include "manlog.h"
#include "runtimesession.h"
#include "sqlcomando.h"
#include "kxsql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace mancrecregras {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

TKxDecimal Decimal(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<TKxDecimal>())
        return v.value<TKxDecimal>();
    TKxDecimal d;
    if (!v.isNull())
        TKxDecimal::TryParse(v.toString(), &d);
    return d;
}

int Inteiro(const QVariant& v)
{
    return v.isNull() ? 0 : v.toInt();
}


}  // namespace mancrecregras

void TmanCRec::FK_CliForExit()
{
    using namespace mancrecregras;
    if (!EmEdicao())
        return;
    const qint64 cliente = qCRec->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    fraFollowUp->SetDocumento(QStringLiteral("CR"), 150 /* receivable title */, Chave(), cliente);
    fraFollowUp->Atualizar();
    Acoes->AtualizaBotoes();
    if (m_alteradoManual)
        return;
    auto preferencia = TEntidadeCustom::Create<TfinPreferencia>();
    const int chave = preferencia->CarregaPreferencia(QStringLiteral("CR"));
    if (chave > 0) {
        const auto linhas =
            kxsql::Select(GetDefaultConnection(),
                          QStringLiteral("SELECT FK_INDICE, DIASPROTESTO, FK_CONTACORRENTE_CREC AS FK_CONTACORRENTE "
                                         "FROM FINPREFERENCIA WHERE PK_PREFERENCIA = :K"),
                          {{QStringLiteral("K"), chave}});
        if (!linhas.isEmpty()) {
            const kxsql::TRow& p = linhas[0];
            if (qCRec->FieldByName(QStringLiteral("FK_INDICE"))->AsString().trimmed().isEmpty() && !p[0].isNull())
                Seta("FK_INDICE", kxsql::Text(p[0]).trimmed());
            if (Inteiro(qCRec->FieldByName(QStringLiteral("DIASPROTESTO"))->Value()) == 0 && !p[1].isNull())
                Seta("DIASPROTESTO", p[1]);
            if (qCRec->FieldByName(QStringLiteral("FK_CONTACORRENTE"))->IsNull() && !p[2].isNull())
                Seta("FK_CONTACORRENTE", p[2]);
        }
    }
    AplicaInstrucaoCobranca();
}

void TmanCRec::AplicaInstrucaoCobranca()
{
    using namespace mancrecregras;
    if (!EmEdicao())
        return;
    const qint64 cliente = qCRec->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    const int instrucao = TfinPreferencia::GetInstrucaoCobranca(cliente);
    if (instrucao <= 0)
        return;
    const TSqlComando sql = TCRecDAO::SqlInstrucaoCobranca(instrucao);
    const auto linhas = kxsql::Select(GetDefaultConnection(), sql.Sql, sql.Params);
    if (linhas.isEmpty())
        return;
    // DESCONTOPERCDIARIO, DESCONTODIASLIMITE (not used), JUROSPERCCOB, JUROSTIPOCOB, JUROSDIASCOB,
    // MORADIARIAPERCCOB, MORADIARIADIASCOB, MULTAPERCCOB, MULTADIASCOB, FK_CONTACORRENTECREDITO,
    // DIASENVIOPROTESTO, FK_TIPOCOBRANCA
    const kxsql::TRow& i = linhas[0];
    const QDate vencimento = qCRec->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate();
    const TKxDecimal parcela = ValorCampo("VALORPARCELA");
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    // The percentages count as whole numbers, as the instruction screen takes them.
    const auto inteiro = [](const QVariant& v) {
        return TKxDecimal::FromInt(Decimal(v).Dividido(TKxDecimal::FromInt(1), 0).Units());
    };
    if (ValorCampo("PERCJUROSAPARTIR").IsZero())
        Seta("PERCJUROSAPARTIR", QVariant::fromValue(Decimal(i[2])));
    if (qCRec->FieldByName(QStringLiteral("TIPOJUROSAPARTIR"))->AsString().trimmed().isEmpty() && !i[3].isNull())
        Seta("TIPOJUROSAPARTIR", kxsql::Text(i[3]).trimmed());
    if (vencimento.isValid() && Inteiro(i[4]) > 0)
        Seta("DTJUROSAPARTIR", vencimento.addDays(Inteiro(i[4])));
    if (parcela.Sign() > 0)
        Seta("VALORMULTAAPARTIR", QVariant::fromValue((inteiro(i[7]) * parcela).Dividido(cem, 2)));
    if (qCRec->FieldByName(QStringLiteral("DTMULTAAPARTIR"))->IsNull() && Inteiro(i[8]) > 0 && vencimento.isValid())
        Seta("DTMULTAAPARTIR", vencimento.addDays(Inteiro(i[8])));
    if (Inteiro(qCRec->FieldByName(QStringLiteral("DIASPROTESTO"))->Value()) == 0 && !i[10].isNull())
        Seta("DIASPROTESTO", i[10]);
    if (qCRec->FieldByName(QStringLiteral("FK_TIPOCOBRANCA"))->AsString().trimmed().isEmpty() &&
        !kxsql::Text(i[11]).trimmed().isEmpty())
        Seta("FK_TIPOCOBRANCA", kxsql::Text(i[11]).trimmed());
    if (parcela.Sign() > 0)
        Seta("VALORMORAAPARTIR",
             QVariant::fromValue((inteiro(i[5]) * parcela).Dividido(TKxDecimal::FromInt(3000), 4)));
    if (vencimento.isValid())
        Seta("DTMORAAPARTIR", vencimento.addDays(Inteiro(i[6])));
    if (Inteiro(i[9]) != 0)
        Seta("FK_CONTACORRENTE", i[9]);
    AtualizaPercMulta();
    DerivaTipoReceita();
}

void TmanCRec::DtVencimentoExit()
{
    if (!EmEdicao())
        return;
    const QDate vencimento = qCRec->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate();
    if (!vencimento.isValid())
        return;
    const qint64 cliente = qCRec->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    Seta("DTPREVISAOREC", TfinPreferencia::AjustaDataUtil(TfinPreferencia::ProrrogaVencimento(),
                                                           TfinPreferencia::GetMunicipioCliFor(cliente), vencimento));
    m_titulo->CheckField(QStringLiteral("DTVENCIMENTO"));
    if (!m_alteradoManual)
        AplicaInstrucaoCobranca();
}

void TmanCRec::CampoInstrucaoExit(const QString& campo)
{
    if (!EmEdicao())
        return;
    TKxField* f = qCRec->FieldByName(campo);
    const QVariant antes = f->OldValue();
    const QVariant agora = f->Value();
    const bool igual = (antes.isNull() && agora.isNull()) ||
                       (!antes.isNull() && !agora.isNull() && antes.toString() == agora.toString());
    if (!igual)
        m_alteradoManual = true;
}

void TmanCRec::PercJurosApartirExit()
{
    using namespace mancrecregras;
    const TKxDecimal perc = ValorCampo("PERCJUROSAPARTIR");
    if (!PercJurosValido(perc) || !EmEdicao())
        return;
    CampoInstrucaoExit(QStringLiteral("PERCJUROSAPARTIR"));
    AjustaDataJuros(perc);
}

void TmanCRec::ValorMultaApartirExit()
{
    CampoInstrucaoExit(QStringLiteral("VALORMULTAAPARTIR"));
    AtualizaPercMulta();
}

void TmanCRec::PercMultaApartirExit()
{
    PercMultaExit();
}

void TmanCRec::ValorParcelaExit()
{
    if (!EmEdicao())
        return;
    if (qCRec->State() == dsInsert && !m_alteradoManual)
        AplicaInstrucaoCobranca();
    const bool deducoes = ValorCampo("VALOROUTRASDEDUC").Sign() > 0;
    DESCRICAODEDUC->setEnabled(deducoes);
    if (!deducoes && !qCRec->FieldByName(QStringLiteral("DESCRICAODEDUC"))->IsNull())
        Seta("DESCRICAODEDUC", QVariant());
    const bool acrescimos = ValorCampo("VALOROUTROSACRES").Sign() > 0;
    DESCRICAOACRES->setEnabled(acrescimos);
    if (!acrescimos && !qCRec->FieldByName(QStringLiteral("DESCRICAOACRES"))->IsNull())
        Seta("DESCRICAOACRES", QVariant());
    fraRateio->ValorTitulo = ValorCampo("VALORPARCELA");
    fraImpostos->ValorTitulo = fraRateio->ValorTitulo;
    RecalculaRateio();
    GetValorLiquido_e_ValorReceber();
}

void TmanCRec::RecalculaRateio()
{
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active() || linhas->IsEmpty())
        return;
    const TKxDecimal valor = ValorCampo("VALORPARCELA");
    TKxDecimal soma(0, 2);
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        soma += linhas->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD();
    // The frame holds each typed row to the title's value; a rescale moves
    // them all together, so its row check stays out of it.
    const auto checagem = linhas->BeforePost;
    linhas->BeforePost = nullptr;
    try {
        for (linhas->First(); !linhas->Eof(); linhas->Next()) {
            const TKxDecimal antigo = linhas->FieldByName(QStringLiteral("VALORRATEIO"))->AsBCD();
            const TKxDecimal novo =
                antigo.Sign() > 0 && soma.Sign() > 0 ? (valor * antigo).Dividido(soma, 2) : valor.Rescaled(2);
            if (novo == antigo && linhas->FieldByName(QStringLiteral("FK_CREC"))->AsLargeInt() == Chave())
                continue;
            linhas->Edit();
            linhas->FieldByName(QStringLiteral("FK_CREC"))->SetAsLargeInt(Chave());
            linhas->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(novo);
            linhas->Post();
        }
    } catch (...) {
        linhas->BeforePost = checagem;
        throw;
    }
    linhas->BeforePost = checagem;
    fraRateio->AgrupaRateio();
    fraRateio->AtualizaTotais(valor);
}

void TmanCRec::GravaRateio()
{
    // The rows rescaled in memory go with the title, in the save's transaction.
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active() || linhas->ChangeCount() == 0)
        return;
    const qint64 chave = qCRec->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt();
    const auto checagem = linhas->BeforePost;
    linhas->BeforePost = nullptr;
    for (linhas->First(); !linhas->Eof(); linhas->Next())
        if (linhas->FieldByName(QStringLiteral("FK_CREC"))->AsLargeInt() != chave) {
            linhas->Edit();
            linhas->FieldByName(QStringLiteral("FK_CREC"))->SetAsLargeInt(chave);
            linhas->Post();
        }
    linhas->BeforePost = checagem;
    linhas->ApplyChanges(false);
    linhas->MergeChangeLog();
}

bool TmanCRec::ValidaRateio()
{
    using namespace mancrecregras;
    TKxDataSet* linhas = fraRateio->qApropRateio;
    const bool semLinhas = !linhas->Active() || linhas->IsEmpty();
    if (semLinhas && fraRateio->FK_ApropFinan->text().trimmed().isEmpty()) {
        Mensagem(U("Obrigatório informar pelos menos um \"Rateio de Apropriação\" !"));
        return false;
    }
    if (!semLinhas && linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->IsNull()) {
        Mensagem(U("Obrigatório informar o Código de Apropriação para o Rateio !"));
        return false;
    }
    if (TfinPreferencia::ExigeCentroCusto()) {
        if (semLinhas && fraRateio->FK_CentroCusto->text().trimmed().isEmpty()) {
            Mensagem(U("Obrigatório informar pelos menos um \"Rateio de Centro de Custo\" !"));
            return false;
        }
        for (linhas->First(); !semLinhas && !linhas->Eof(); linhas->Next())
            if (linhas->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->IsNull()) {
                Mensagem(U("Obrigatório informar o Código de Centro de Custo para o Rateio !"));
                return false;
            }
    }
    if (!ConfereRateio(U("Rateio não permitido !\r\nOs valores rateados no \"Rateio de Apropriação\"\r\n"
                         "ultrapassam o valor total do título !")))
        return false;
    RecalculaRateio();
    return true;
}

bool TmanCRec::ValidaDados()
{
    m_titulo->ClearErrors();
    if (m_titulo->ValidateRecord())
        return true;
    return CheckErrorList(m_titulo->Errors(), this, dsCRec);
}

void TmanCRec::AntesDeOperar(int operation, bool& trap)
{
    using namespace mancrecregras;
    switch (operation) {
    case 2:
        m_titulo->VerificaAlteracao();
        break;
    case 3:
        m_titulo->VerificaExclusao();
        if (Pergunta(U("Confirma \"exclusão\" deste título ?")) != IDYES) {
            trap = false;
            return;
        }
        Mensagem(U("Exclusão Realizada !"));
        break;
    case 4: {
        DescartaLinhasSemChave(false);
        if (!ValidaRateio() || !ValidaDados()) {
            trap = false;
            return;
        }
        ModoEdicao(false);
        GravaMesAno();
        m_chave = QString::number(qCRec->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt());
        break;
    }
    default:
        break;
    }
}

void TmanCRec::AposOperar(int operation)
{
    switch (operation) {
    case 1:
    case 2:
    case 5: {
        ModoEdicao(operation != 5);
        m_chave = QString::number(qCRec->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt());
        if (operation == 1) {
            m_alteradoManual = false;
            KxPageControl2->setCurrentWidget(tsGeral);
            TipoReceitaClick();
        }
        MesAnoDaEmissao(operation);
        ApontaFrames();
        HabilitaCampos();
        GetValorLiquido_e_ValorReceber();
        if (operation == 5)
            DerivaTipoReceita();
        break;
    }
    case 3:
        KxPageControl->setCurrentWidget(KxPagPesquisa);
        break;
    case 4:
        GravaRateio();
        m_titulo->GravaOcorrenciaTitulo(qCRec->FieldByName(QStringLiteral("PK_CREC"))->AsLargeInt(),
                                        qCRec->FieldByName(QStringLiteral("FK_SITUACAO"))->AsInteger(),
                                        QString::fromUtf8("GRAVAÇÃO DE TÍTULO"));
        fraLog->SetPkTitulo(Chave());
        fraLog->CarregaOcorrencias();
        GetValorLiquido_e_ValorReceber();
        break;
    default:
        break;
    }
}
