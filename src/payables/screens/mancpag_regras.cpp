// The field rules, the apportionment check and rescale and the navigator
// hooks of the payable titles screen.
#include "mancpag.h"

#include "mancpagacoes.h"

#include "cpagdao.h"
#include "fincpag.h"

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
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "manapropfinanrateio.h"
#include "manfollowup.h"
#include "manimpostorateio.h"
#include "manlog.h"
#include "mancpaginstrpagto.h"
#include "runtimesession.h"
#include "cooperador.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace mancpagregras {

QString U(const char* texto)
{
    return QString::fromUtf8(texto);
}

bool Mudou(TKxField* f)
{
    const QVariant antes = f->OldValue();
    const QVariant agora = f->Value();
    if (antes.isNull() || agora.isNull())
        return antes.isNull() != agora.isNull();
    return antes.toString() != agora.toString();
}

// The frame checks each typed row against the title's value; a rescale
// moves every row together, so that check stays out of it meanwhile.
class TSemChecagem final {
public:
    explicit TSemChecagem(TKxDataSet* linhas) : m_linhas(linhas), m_checagem(linhas->BeforePost)
    {
        m_linhas->BeforePost = nullptr;
    }
    ~TSemChecagem() { m_linhas->BeforePost = m_checagem; }

private:
    TKxDataSet* m_linhas;
    decltype(TKxDataSet::BeforePost) m_checagem;
};

}  // namespace mancpagregras

void TmanCPag::FK_CliForExit()
{
    if (!qCPag->Active() || qCPag->IsEmpty())
        return;
    const qint64 fornecedor = qCPag->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
    fraFollowUp->SetDocumento(QStringLiteral("CP"), 120 /* payable title */, Chave(), fornecedor);
    fraFollowUp->Atualizar();
    Acoes->AtualizaBotoes();
    if (!EmEdicao() || m_alterouEncargos)
        return;
    edtPercMulta->setText(PercentualMulta());
    const auto linhas = kxsql::Select(GetDefaultConnection(),
                                      QStringLiteral("SELECT FK_APROPFINANPADRAO FROM ALLCLIFOR WHERE PK_CLIFOR = :K"),
                                      {{QStringLiteral("K"), fornecedor}});
    const qint64 padrao = linhas.isEmpty() || linhas[0][0].isNull() ? 0 : linhas[0][0].toLongLong();
    TKxDataSet* rateio = fraRateio->qApropRateio;
    if (padrao > 0 && rateio->Active() && !rateio->IsEmpty()) {
        if (rateio->State() == dsBrowse)
            rateio->Edit();
        rateio->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(padrao);
    }
}

void TmanCPag::DTEMISSAOExit()
{
    if (EmEdicao()) {
        TKxField* entrada = qCPag->FieldByName(QStringLiteral("DTENTRADA"));
        const QDate emissao = qCPag->FieldByName(QStringLiteral("DTEMISSAO"))->AsDate();
        const QDate vencimento = qCPag->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate();
        if (entrada->IsNull()) {
            if (emissao.isValid())
                entrada->SetAsDate(emissao);
            else if (vencimento.isValid())
                entrada->SetAsDate(vencimento);
        }
    }
    m_titulo->CheckField(QStringLiteral("DTEMISSAO"));
}

bool TmanCPag::DtVencimentoExit()
{
    using namespace mancpagregras;
    const QDate vencimento = qCPag->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate();
    if (vencimento.isValid() && EmEdicao()) {
        const qint64 fornecedor = qCPag->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
        Seta("DTPREVISAOPAG", TfinPreferencia::AjustaDataUtil(TfinPreferencia::ProrrogaVencimento(),
                                                               TfinPreferencia::GetMunicipioCliFor(fornecedor),
                                                               vencimento));
        if (qCPag->FieldByName(QStringLiteral("DTENTRADA"))->IsNull())
            Seta("DTENTRADA", vencimento);
    }
    m_titulo->CheckField(QStringLiteral("DTVENCIMENTO"));
    const QDate emissao = qCPag->FieldByName(QStringLiteral("DTEMISSAO"))->AsDate();
    const QDate entrada = qCPag->FieldByName(QStringLiteral("DTENTRADA"))->AsDate();
    if (emissao.isValid() && entrada.isValid() && emissao > entrada) {
        Mensagem(U("Data Entrada não pode ser inferior a Data Emissão !"));
        if (DTENTRADA->isVisible())
            DTENTRADA->setFocus();
        return false;
    }
    if (!m_alterouEncargos)
        edtPercMulta->setText(PercentualMulta());
    return true;
}

void TmanCPag::ValorParcelaExit()
{
    if (!EmEdicao())
        return;
    fraRateio->ValorTitulo = ValorCampo("VALORPARCELA");
    fraImpostos->ValorTitulo = fraRateio->ValorTitulo;
    RecalculaRateio();
    fraRateio->AgrupaRateio();
    fraRateio->AtualizaTotais(fraRateio->ValorTitulo);
    GetValorLiquido_e_ValorPagar();
}

void TmanCPag::PercJurosApartirExit()
{
    using namespace mancpagregras;
    TKxField* campo = qCPag->FieldByName(QStringLiteral("PERCJUROSAPARTIR"));
    if (EmEdicao() && Mudou(campo))
        m_alterouEncargos = true;
    const TKxDecimal perc = ValorCampo("PERCJUROSAPARTIR");
    if (!PercJurosValido(perc) || !EmEdicao())
        return;
    AjustaDataJuros(perc);
}

void TmanCPag::ValorMultaApartirExit()
{
    if (EmEdicao() && mancpagregras::Mudou(qCPag->FieldByName(QStringLiteral("VALORMULTAAPARTIR"))))
        m_alterouEncargos = true;
    edtPercMulta->setText(PercentualMulta());
}

void TmanCPag::DescontoExit()
{
    if (EmEdicao() && ValorCampo("VALORDESCONTO").Sign() <= 0 &&
        !qCPag->FieldByName(QStringLiteral("DTDESCANTECIPATE"))->IsNull())
        Seta("DTDESCANTECIPATE", QVariant());
}

void TmanCPag::RecalculaRateio()
{
    // Each row keeps its share of the rows' total, in four places, and the
    // last row takes the remainder, so the rows always make up the title's
    // value. A row of 0 stays 0, unless every row is 0: then the first row
    // takes the whole value.
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active() || linhas->IsEmpty() || !qCPag->Active() || qCPag->IsEmpty())
        return;
    if (!EmEdicao())
        return;
    if (linhas->State() == dsEdit || linhas->State() == dsInsert)
        linhas->Post();
    const TKxDecimal valor = ValorCampo("VALORPARCELA").Rescaled(4);
    const qint64 chave = qCPag->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    TKxDecimal total(0, 4);
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        TKxField* f = linhas->FieldByName(QStringLiteral("VALORRATEIO"));
        if (!f->IsNull() && f->AsBCD().Sign() > 0)
            total += f->AsBCD();
    }
    // The last row with a share takes the remainder.
    int ultima = -1;
    int n = 0;
    for (linhas->First(); !linhas->Eof(); linhas->Next(), ++n) {
        TKxField* f = linhas->FieldByName(QStringLiteral("VALORRATEIO"));
        if (total.IsZero() ? n == 0 : (!f->IsNull() && f->AsBCD().Sign() > 0))
            ultima = n;
    }
    mancpagregras::TSemChecagem semChecagem(linhas);
    TKxDecimal dado(0, 4);
    n = 0;
    for (linhas->First(); !linhas->Eof(); linhas->Next(), ++n) {
        TKxField* f = linhas->FieldByName(QStringLiteral("VALORRATEIO"));
        const TKxDecimal antigo = f->IsNull() ? TKxDecimal(0, 4) : f->AsBCD();
        TKxDecimal novo(0, 4);
        if (n == ultima)
            novo = valor - dado;
        else if (!total.IsZero() && antigo.Sign() > 0)
            novo = (antigo * valor).Dividido(total, 4);
        dado += novo;
        if (novo == antigo && linhas->FieldByName(QStringLiteral("FK_CPAG"))->AsLargeInt() == chave)
            continue;
        linhas->Edit();
        linhas->FieldByName(QStringLiteral("FK_CPAG"))->SetAsLargeInt(chave);
        f->SetAsBCD(novo);
        linhas->Post();
    }
}

void TmanCPag::GravaRateio()
{
    // The rows rescaled in memory go with the title, in the save's transaction.
    TKxDataSet* linhas = fraRateio->qApropRateio;
    if (!linhas->Active() || linhas->ChangeCount() == 0)
        return;
    const qint64 chave = qCPag->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
    {
        mancpagregras::TSemChecagem semChecagem(linhas);
        for (linhas->First(); !linhas->Eof(); linhas->Next())
            if (linhas->FieldByName(QStringLiteral("FK_CPAG"))->AsLargeInt() != chave) {
                linhas->Edit();
                linhas->FieldByName(QStringLiteral("FK_CPAG"))->SetAsLargeInt(chave);
                linhas->Post();
            }
    }
    linhas->ApplyChanges(false);
    linhas->MergeChangeLog();
}

bool TmanCPag::ValidaRateio()
{
    using namespace mancpagregras;
    TKxDataSet* linhas = fraRateio->qApropRateio;
    const bool semLinhas = !linhas->Active() || linhas->IsEmpty();
    if (semLinhas && FK_ApropFinan->text().trimmed().isEmpty()) {
        Mensagem(U("Obrigatório informar pelos menos um \"Rateio de Apropriação\" !"));
        return false;
    }
    if (!semLinhas && linhas->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt() == 0) {
        Mensagem(U("Obrigatório informar o Código de Apropriação para o Rateio !"));
        return false;
    }
    if (TfinPreferencia::ExigeCentroCusto()) {
        if (semLinhas && FK_CentroCusto->text().trimmed().isEmpty()) {
            Mensagem(U("Obrigatório informar pelos menos um \"Rateio de Centro de Custo\" !"));
            return false;
        }
        if (!semLinhas && linhas->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsLargeInt() == 0) {
            Mensagem(U("Obrigatório informar o Código de Centro de Custo para o Rateio !"));
            return false;
        }
    }
    fraRateio->ValorPercentual();
    if (!ConfereRateio(U("Rateio não permitido !\r\nOs valores rateados no \"Rateio de Apropriação\"\r\n"
                         "ultrapassam ao valor total do título !")))
        return false;
    const TKxDecimal valor = ValorCampo("VALORPARCELA");
    fraImpostos->ValorTitulo = valor;
    const TKxDecimal impostos = fraImpostos->AtualizaTotal();
    if ((valor - impostos).Sign() < 0) {
        Mensagem(U("Rateio não permitido !\r\nOs valores rateados no \"Rateio de Impostos\"\r\n"
                   "ultrapassam ao valor total do título !"));
        return false;
    }
    RecalculaRateio();
    return true;
}

bool TmanCPag::ValidaDados()
{
    m_titulo->ClearErrors();
    if (m_titulo->ValidateRecord())
        return true;
    return CheckErrorList(m_titulo->Errors(), this, dsCPag);
}

void TmanCPag::AplicaPreferencia()
{
    // The preference's defaults for a pending title whose charges nobody typed.
    if (Situacao() != SitCPagPendente || m_alterouEncargos)
        return;
    auto preferencia = TEntidadeCustom::Create<TfinPreferencia>();
    const int chave = preferencia->CarregaPreferencia(QStringLiteral("CP"));
    edtPercMulta->setText(PercentualMulta());
    if (chave <= 0)
        return;
    const auto linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FK_APROPFINAN_CPAG FROM FINPREFERENCIA WHERE PK_PREFERENCIA = :K"),
        {{QStringLiteral("K"), chave}});
    const qint64 padrao = linhas.isEmpty() || linhas[0][0].isNull() ? 0 : linhas[0][0].toLongLong();
    if (padrao <= 0)
        return;
    TKxDataSet* rateio = fraRateio->qApropRateio;
    if (!rateio->Active())
        return;
    if (rateio->IsEmpty()) {
        // The title's only row, of its whole value.
        rateio->Append();
        rateio->FieldByName(QStringLiteral("FK_CPAG"))->SetAsLargeInt(Chave());
        rateio->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(ValorCampo("VALORPARCELA"));
        if (TKxField* tipo = rateio->FindField(QStringLiteral("TIPOMOVTO")))
            tipo->SetAsString(QStringLiteral("D"));
    } else if (rateio->FieldByName(QStringLiteral("FK_APROPFINAN"))->AsLargeInt() >= 1) {
        return;
    } else if (rateio->State() == dsBrowse) {
        rateio->Edit();
    }
    rateio->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsLargeInt(padrao);
}

void TmanCPag::AntesDeOperar(int operation, bool& trap)
{
    using namespace mancpagregras;
    switch (operation) {
    case 2:
        m_titulo->PodeAlterar();
        break;
    case 3:
        m_titulo->PodeExcluir();
        if (Pergunta(U("Confirma \"exclusão\" deste título ?")) != IDYES) {
            trap = false;
            return;
        }
        {
            // The title goes with its apportionment, taxes, instructions and
            // occurrences, in one transaction; the navigator has nothing left to do.
            const qint64 chave = qCPag->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();
            TKxTransacao tx(GetDefaultConnection());
            m_titulo->ExcluiTitulo(chave);
            tx.Commit();
        }
        trap = false;
        qCPag->Close();
        Mensagem(U("Exclusão Realizada !"));
        KxPageControl->setCurrentWidget(KxPagPesquisa);
        if (m_pesquisaFeita)
            LookUpForm->Execute();
        return;
    case 4: {
        DescartaLinhasSemChave(true);
        if (!ValidaRateio()) {
            trap = false;
            return;
        }
        if (!ValidaDados()) {
            trap = false;
            MostraRateio();
            return;
        }
        // The payment instruction, when the title has one, is checked against the title.
        {
            TfinCPagInstrPagto* instrucao = fraInstrPagto->Entidade();
            const qint64 fornecedor = qCPag->FieldByName(QStringLiteral("FK_CLIFOR"))->AsLargeInt();
            const auto dados = kxsql::Select(
                GetDefaultConnection(),
                QStringLiteral("SELECT FIRST 1 C.NOME, C.CPF, E.ENDERECO, E.CEP FROM ALLCLIFOR C "
                               "LEFT JOIN ALLENDCLIFOR E ON E.FK_CLIFOR = C.PK_CLIFOR "
                               "WHERE C.PK_CLIFOR = :K ORDER BY E.ENDDEFAULT DESC"),
                {{QStringLiteral("K"), fornecedor}});
            const QVariantList linha = dados.value(0);
            instrucao->NomeFornecedor = kxsql::Text(linha.value(0)).trimmed();
            instrucao->InscricaoFornecedor = kxsql::Text(linha.value(1)).trimmed();
            instrucao->EnderecoFornecedor = kxsql::Text(linha.value(2)).trimmed();
            instrucao->CEPFornecedor = kxsql::Text(linha.value(3)).trimmed();
            instrucao->VencimentoTitulo = qCPag->FieldByName(QStringLiteral("DTVENCIMENTO"))->AsDate();
            instrucao->ValorTitulo = ValorCampo("VALORPARCELA");
            instrucao->DescontoTitulo = ValorCampo("VALORDESCONTO");
            fraInstrPagto->SetFornecedor(fornecedor);
            if (!fraInstrPagto->Valida(qCPag)) {
                trap = false;
                return;
            }
        }
        HabilitaEdicaoTitulo(false);
        GravaMesAno();
        m_chave = QString::number(qCPag->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt());
        break;
    }
    default:
        break;
    }
    MostraRateio();
}

void TmanCPag::AposOperar(int operation)
{
    using namespace mancpagregras;
    switch (operation) {
    case 1:
    case 2:
    case 5: {
        HabilitaEdicaoTitulo(operation != 5);
        m_chave = QString::number(qCPag->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt());
        MesAnoDaEmissao(operation);
        if (operation == 1) {
            m_alterouEncargos = false;
            AplicaFiltroFornecedor(TipoDespesa->currentIndex());
            if (TfinPreferencia::UsaDistribuicaoLucros())
                Seta("DISTRIBUICAOLUCROS", QStringLiteral("0"));
            if (TCooperador* usuario = RunTimeSession()->GetSession()->GetCooperador()) {
                const QList<int> celulas = usuario->GetCelulas();
                if (!celulas.isEmpty())
                    Seta("FK_CELULA", celulas.first());
            }
            // A company that approves new titles puts them in the first approval step.
            if (TCPagDAO::AprovaAlcada())
                Seta("FK_SITUACAO", static_cast<int>(SitCPagAprovacaoAlcada));
            else if (TCPagDAO::AprovaFiscal())
                Seta("FK_SITUACAO", static_cast<int>(SitCPagAprovacaoFiscal));
            else if (TCPagDAO::AprovaControladoria())
                Seta("FK_SITUACAO", static_cast<int>(SitCPagAprovacaoControladoria));
        }
        CarregaDetalhes();
        if (operation != 5) {
            AplicaPreferencia();
            HabilitaCampos();
        } else {
            HabilitaEdicaoTitulo(false);
            AjustaTipoDespesa();
        }
        MostraRateio();
        GetValorLiquido_e_ValorPagar();
        fraImpostos->SetSituacao(qCPag->FieldByName(QStringLiteral("FK_TIPODOC"))->AsInteger());
        break;
    }
    case 4:
        GravaRateio();
        m_titulo->GravaOcorrenciaTitulo(qCPag->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt(),
                                        Situacao(), U("GRAVAÇÃO DE TÍTULO"));
        fraLog->SetPkTitulo(Chave());
        fraLog->CarregaOcorrencias();
        m_chave = QString::number(qCPag->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt());
        edtMesAno->setText(qCPag->FieldByName(QStringLiteral("MESREF"))->AsString().trimmed() + QLatin1Char('/') +
                           qCPag->FieldByName(QStringLiteral("ANOREF"))->AsString().trimmed());
        GetValorLiquido_e_ValorPagar();
        MostraRateio();
        break;
    default:
        break;
    }
}
