// The field handlers of the sales-order screen's data page: what leaving a
// field checks or fills in, and the look-up conditions that follow the order.
#include "frmpedidosaida.h"
#include "frmpedidosaida_comum.h"

#include "frapedidosaidadados.h"
#include "frmpedidonotacondpagto.h"
#include "pedidosaidahandle.h"

#include "cliforgeneric.h"
#include "clifordao.h"
#include "condpagto.h"
#include "condpagtoprazodao.h"
#include "cooperador.h"
#include "erpinfo.h"
#include "getcepwshandle.h"
#include "hintmanager.h"
#include "itempedidosaida.h"
#include "kxdbedit.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxtoolnavigator.h"
#include "pedidonotahandle.h"
#include "pedidosaida.h"

#include <QCheckBox>
#include <QPushButton>

namespace frmpedidosaidacampos {

// A column of the order the data page binds by name; nil when this database
// lacks it.
TKxField* Campo(TPedidoSaida* pedido, const char* nome)
{
    return pedido && pedido->Active() ? pedido->GetInternalDataSet()->FindField(QString::fromLatin1(nome)) : nullptr;
}

} // namespace frmpedidosaidacampos

TfrmPedidoSaida::TEnderecoCep TfrmPedidoSaida::ConsultaCepNaWeb(const QString& cep)
{
    TGetCepWsHandle consulta;
    consulta.Consulta(cep);
    return {consulta.Logradouro(), consulta.Bairro(), consulta.Cidade(), consulta.Uf()};
}

void TfrmPedidoSaida::FK_CLIFORBeforeSearch()
{
    const QString campo = fraDados->preCliente->isChecked() ? QStringLiteral("PRECLIENTE") : QStringLiteral("CLIENTE");
    QString condicao = campo + QStringLiteral(" = '1'");
    if (PedidoEditando())
        condicao += QStringLiteral(" AND SITUACAO = 'A'");
    TCooperador* usuario = RunTimeSession()->GetSession()->GetCooperador();
    if (usuario && usuario->FiltraPelaCarteira())
        condicao += QStringLiteral(" AND pk_clifor in (Select fv.fk_clifor from fatvendedorcliente fv "
                                   "INNER JOIN ALLCLIFOR cv on ( fv.fk_vendedor = cv.pk_clifor"
                                   " AND CV.fk_cooperadorvendedor =%1) )")
                        .arg(usuario->Id());
    fraDados->FK_CLIFOR->SetLocateWhere(condicao);
}

void TfrmPedidoSaida::FK_CLIFORExit()
{
    using namespace frmpedidosaida;
    if (!PedidoEditando())
        return;
    const qint64 chave = m_pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    TCliForGeneric* cliente = chave > 0 ? m_pedido->GetCliFor() : nullptr;
    if (cliente && !cliente->IsEmpty() && Preferencia(TPrefComercial::BloqPedidoCliBloqueado) == QLatin1String("1") &&
        cliente->GetFieldAsString(TCliForGeneric::situacao).trimmed() == QLatin1String("B")) {
        KxShowMessage(QStringLiteral("Não é permitido usar um Cliente bloqueado em Orçamentos/Pedidos"));
        m_pedido->SetFieldAsInteger(TPedidoNota::fk_clifor, 0);
        return;
    }
    if (chave > 0 && TPedidoNotaHandle::LicencaQuimicaVencida(int(chave))) {
        Mensagem(QStringLiteral("Cliente está com Licença(s) Quimica(s) vencida(s), Verifique."));
        m_pedido->GetInternalDataSet()->FieldByName(QStringLiteral("FK_CLIFOR"))->Clear();
        fraDados->FK_CLIFOR->setFocus();
        throw EKxAbort();
    }
    if (chave > 0) {
        QString licencas;
        TCliForDAO::GetLicencasQuimicas(chave, licencas);
        if (!licencas.isEmpty())
            GetHintManager()->ShowHint(licencas, fraDados->FK_CLIFOR, 400);
    }
    FK_CLIFORBeforeSearch();
    if (cliente && !cliente->IsEmpty() && Ligado(QStringLiteral("MostrarObservacaoCliente"))) {
        TKxField* obs = cliente->GetInternalDataSet()->FindField(QStringLiteral("OBS"));
        if (obs && !obs->AsString().trimmed().isEmpty())
            GetHintManager()->ShowHint(QStringLiteral("Observação Cliente: ") + obs->AsString(), ToolNavigator1, 400);
    }
}

void TfrmPedidoSaida::NumeroExit()
{
    if (!PedidoEditando())
        return;
    const QString numero = m_pedido->GetFieldAsString(TPedidoNota::numero).trimmed();
    if (numero.isEmpty() || BusinessDataSet()->State() == dsEdit)
        return;
    if (!TPedidoSaidaHandle::NumeroPedidoDisponivel(numero, RunTimeSession()->GetERPInfo()->IdEmpresa)) {
        Mensagem(QStringLiteral("Número de Pedido já existente nessa empresa, Favor alterar."));
        fraDados->Numero->setFocus();
    }
}

void TfrmPedidoSaida::FK_TABPRECOExit()
{
    const QString tabela = m_pedido->GetFieldAsString(TPedidoSaida::fk_tabPreco).trimmed();
    if (tabela == m_tabPrecoAnterior)
        return;
    m_tabPrecoAnterior = tabela;
    if (!tabela.isEmpty() && PedidoEditando())
        m_pedido->GetItems()->setProperty(
            "DescricaoTabelaPreco",
            Pergunta(QStringLiteral("Deseja adicionar a descrição da Tabela de preço nas descrições dos Itens ?")) == IDYES);
}

void TfrmPedidoSaida::FK_TRANSPExit()
{
    if (!PedidoEditando())
        return;
    const qint64 transportadora = m_pedido->GetFieldAsLargeInt(TPedidoNota::fk_transp);
    if (transportadora <= 0 || !TPedidoNotaHandle::LicencaQuimicaVencida(int(transportadora)))
        return;
    Mensagem(QStringLiteral("Transportadora está com Licença(s) Quimica(s) vencida(s), Verifique."));
    m_pedido->GetInternalDataSet()->FieldByName(QStringLiteral("FK_TRANSP"))->Clear();
    fraDados->FK_TRANSP->setFocus();
}

void TfrmPedidoSaida::CepCliForExit()
{
    using namespace frmpedidosaida;
    if (!PedidoEditando() || Preferencia(TPrefComercial::UtilizaCepOnLine) != QLatin1String("1"))
        return;
    TKxField* cep = frmpedidosaidacampos::Campo(m_pedido, "CEPENTREGA");
    TKxField* endereco = frmpedidosaidacampos::Campo(m_pedido, "ENDERECOENTREGA");
    if (!cep || !endereco || cep->AsString().trimmed().isEmpty() || !Hooks.ConsultaCep)
        return;
    const TEnderecoCep achado = Hooks.ConsultaCep(cep->AsString().trimmed());
    // What the user already typed as the address is kept.
    if (achado.Logradouro.trimmed().isEmpty() || !endereco->AsString().trimmed().isEmpty())
        return;
    QString texto = achado.Logradouro.trimmed().toUpper();
    if (!achado.Bairro.trimmed().isEmpty())
        texto += QStringLiteral(" - ") + achado.Bairro.trimmed().toUpper();
    if (!achado.Cidade.trimmed().isEmpty())
        texto += QStringLiteral(" / ") + achado.Cidade.trimmed().toUpper() + QLatin1Char('/') +
                 achado.Uf.trimmed().toUpper();
    endereco->SetAsString(texto.left(endereco->Size() > 0 ? endereco->Size() : texto.size()));
}

void TfrmPedidoSaida::FiltraCondicaoPagamento()
{
    // Only the conditions no longer than the client's own, when the
    // installation asks for it and the client has one.
    QString condicao;
    if (PedidoEditando() && frmpedidosaida::Ligado(QStringLiteral("CondPagtoPorCliente"))) {
        const qint64 chave = m_pedido->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
        TCliForGeneric* cliente = chave > 0 ? m_pedido->GetCliFor() : nullptr;
        const int condicaoCliente =
            cliente && !cliente->IsEmpty() ? cliente->GetFieldAsInteger(TCliForGeneric::fk_condPagto) : 0;
        // Read once per edit and client condition: every change of the order passes here.
        if (condicaoCliente > 0 && condicaoCliente != m_condicaoClienteFiltro) {
            m_condicaoClienteFiltro = condicaoCliente;
            m_filtroCondicao = TCondPagtoPrazoDAO::CondicoesAtePrazo(TCondPagtoPrazoDAO::PrazoMaximo(condicaoCliente));
        }
        if (condicaoCliente > 0)
            condicao = m_filtroCondicao;
    } else {
        m_condicaoClienteFiltro = -1;
    }
    fraDados->FK_CONDPAGTO->SetLocateWhere(condicao);
}

void TfrmPedidoSaida::AtualizaPagamentoCustomizavel()
{
    TCondPagto* condicao = m_pedido->Active() && !m_pedido->IsEmpty() ? m_pedido->GetCondPagto() : nullptr;
    const int especial =
        condicao && condicao->Active() && !condicao->IsEmpty() ? condicao->GetFieldAsInteger(TCondPagto::fk_condpagtoEspec) : 0;
    fraDados->btPagamentoCustomizavel->setEnabled(especial == 5 || especial == 7);
}

void TfrmPedidoSaida::btPagamentoCustomizavelClick()
{
    TfrmPedidoNotaCondPagto::EditaPagamentoCustomizado(BusinessDataSet(), m_pedido);
}
