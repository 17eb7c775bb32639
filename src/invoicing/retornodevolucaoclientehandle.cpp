#include "retornodevolucaoclientehandle.h"

#include "notahandle.h"

#include "itemcentrocusto.h"
#include "itemnotaentrada.h"
#include "itemnotalink.h"
#include "itemnotasaida.h"
#include "itempedidonotalink.h"
#include "notaentradadao.h"
#include "notalink.h"
#include "notasaida.h"
#include "notasaidadao.h"
#include "pedidonotamensagem.h"
#include "pedidosaidadao.h"

#include "nfespeddao.h"
#include "nfespedhandle.h"

#include "businessguards.h"
#include "cliforgeneric.h"
#include "formulafiscal.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxwaitsink.h"
#include "opernota.h"


namespace retornodevolucaocliente {

void Campo(TKxDataSet& dados, const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    if (tipo == ftBCD)
        def.Precision = 18;
    dados.FieldDefs().append(def);
}

// Quantities and prices keep six decimals, as the note items do.
constexpr int kDecimais = 6;

TKxField* F(TKxDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo));
}

TKxDecimal Dec(TKxDataSet& dados, const char* campo)
{
    TKxField* f = F(dados, campo);
    return f->IsNull() ? TKxDecimal() : f->AsBCD();
}

void CopiaCampo(TKxDataSet& destino, const char* nomeDestino, TKxDataSet& origem, const char* nomeOrigem)
{
    TKxField* o = origem.FindField(QString::fromLatin1(nomeOrigem));
    TKxField* d = F(destino, nomeDestino);
    if (!o || o->IsNull())
        d->Clear();
    else if (d->DataType() == ftBCD)
        d->SetAsBCD(o->AsBCD().Rescaled(kDecimais));
    else
        d->SetValue(o->Value());
}

// Controls of the working sets off for a step, back on however it ends.
class TSemControles final {
public:
    explicit TSemControles(std::initializer_list<TKxDataSet*> dados) : m_dados(dados)
    {
        for (TKxDataSet* d : m_dados)
            d->DisableControls();
    }
    ~TSemControles()
    {
        for (TKxDataSet* d : m_dados)
            d->EnableControls();
    }
    TSemControles(const TSemControles&) = delete;
    TSemControles& operator=(const TSemControles&) = delete;

private:
    QVector<TKxDataSet*> m_dados;
};

class TFlag final {
public:
    explicit TFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TFlag() { m_flag = false; }
    TFlag(const TFlag&) = delete;
    TFlag& operator=(const TFlag&) = delete;

private:
    bool& m_flag;
};

QString Texto(TKxDataSet& dados, const char* campo)
{
    TKxField* f = dados.FindField(QString::fromLatin1(campo));
    return f ? f->AsString().trimmed() : QString();
}

} // namespace retornodevolucaocliente

TRetornoDevolucaoClienteHandle::TRetornoDevolucaoClienteHandle()
    : m_notas(std::make_unique<TKxDataSet>())
    , m_itens(std::make_unique<TKxDataSet>())
    , m_notasGeradas(std::make_unique<TKxDataSet>())
{
    namespace rd = retornodevolucaocliente;
    m_notas->SetConnection(GetDefaultConnection());
    CriaItens();
    rd::Campo(*m_notasGeradas, "pk_pedidoNota", ftInteger);
    rd::Campo(*m_notasGeradas, "nome", ftString, 60);
    m_notasGeradas->CreateDataSet();
    m_notas->AfterScroll = [this](TKxClientDataSet*) {
        if (!m_carregando)
            RestringeItens();
    };
}

TRetornoDevolucaoClienteHandle::~TRetornoDevolucaoClienteHandle()
{
    m_notas->AfterScroll = nullptr;
    // The note goes before its transaction, which rolls back if still open.
    m_nota.reset();
    m_transacao.reset();
}

void TRetornoDevolucaoClienteHandle::CriaItens()
{
    namespace rd = retornodevolucaocliente;
    TKxDataSet& i = *m_itens;
    rd::Campo(i, "fk_produto", ftString, 30);
    rd::Campo(i, "pk_pedidoNota", ftInteger);
    rd::Campo(i, "numeroItem", ftInteger);
    rd::Campo(i, "descricao", ftString, 1000);
    rd::Campo(i, "quantidade", ftBCD, rd::kDecimais);
    rd::Campo(i, "vlrUnitario", ftBCD, rd::kDecimais);
    rd::Campo(i, "qtdDevolvida", ftBCD, rd::kDecimais);
    rd::Campo(i, "qtdDevolver", ftBCD, rd::kDecimais);
    rd::Campo(i, "pk_itemPedidoNota", ftInteger);
    rd::Campo(i, "fk_unidadeFisica", ftString, 5);
    rd::Campo(i, "MaterialTransformado", ftBoolean);
    rd::Campo(i, "Ordem", ftInteger);
    i.CreateDataSet();
    i.SetIndexFieldNames(QStringLiteral("pk_pedidoNota"));
}

void TRetornoDevolucaoClienteHandle::SetDataSourceNotas(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_notas.get());
}

void TRetornoDevolucaoClienteHandle::SetDataSourceItens(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_itens.get());
}

void TRetornoDevolucaoClienteHandle::SetDataSourceNotasGeradas(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_notasGeradas.get());
}

void TRetornoDevolucaoClienteHandle::SetFornecedores(const QString& lista)
{
    // ChavesDeLista refuses what is not a list of integers.
    m_fornecedores = lista.trimmed().isEmpty() ? QVector<qint64>() : TNotaEntradaDAO::ChavesDeLista(lista.trimmed());
}

void TRetornoDevolucaoClienteHandle::RestringeItens()
{
    if (!m_notas->Active() || m_notas->IsEmpty()) {
        m_itens->SetRange({-1}, {-1});
        return;
    }
    const qint64 nota = m_notas->FieldByName(QStringLiteral("pk_pedidoNota"))->AsLargeInt();
    m_itens->SetRange({nota}, {nota});
}

void TRetornoDevolucaoClienteHandle::CarregaNotasEntrada()
{
    namespace rd = retornodevolucaocliente;
    m_itens->CancelRange();
    m_itens->EmptyDataSet();
    rd::TSemControles semControles{m_notas.get(), m_itens.get()};
    {
        rd::TFlag carregando(m_carregando);
        m_notas->Close();
        m_beneficiamento = TPedidoSaidaDAO::GetBeneficiamento(m_operacao);
        m_notas->SetFiltered(false);
        m_notas->OnFilterRecord = nullptr;
        if (m_transferencia) {
            TNotaEntradaDAO::SqlNotasDevolucaoFornecedores(m_empresa, m_fornecedores, m_dataInicial, m_dataFinal)
                .AplicaEm(m_notas.get());
            m_notas->Open();
            // Only the received notes are transferred.
            m_notas->OnFilterRecord = [](TKxClientDataSet* dados) {
                const int status = dados->FieldByName(QStringLiteral("fk_NotaEntradaStatus"))->AsInteger();
                return status == 4 || status == 10;
            };
            m_notas->SetFiltered(true);
        } else {
            TNotaEntradaDAO::SqlNotasDevolucao(m_empresa, m_cliente, m_dataInicial, m_dataFinal, m_beneficiamento)
                .AplicaEm(m_notas.get());
            m_notas->Open();
        }
        TKxWaitGuard espera(QStringLiteral("Aguarde Pesquisando Notas..."), m_notas->RecordCount());
        std::unique_ptr<TKxDataSet> itens;
        for (m_notas->First(); !m_notas->Eof(); m_notas->Next()) {
            KxWaitStep();
            itens = TNotaEntradaDAO::SqlItensDevolviveis(m_notas->FieldByName(QStringLiteral("pk_pedidoNota"))->AsLargeInt())
                        .CriaQuery();
            itens->Open();
            for (itens->First(); !itens->Eof(); itens->Next()) {
                m_itens->Append();
                rd::CopiaCampo(*m_itens, "fk_produto", *itens, "fk_produto");
                rd::CopiaCampo(*m_itens, "pk_pedidoNota", *itens, "fk_pedidoNota");
                rd::CopiaCampo(*m_itens, "pk_itemPedidoNota", *itens, "pk_itemPedidoNota");
                rd::CopiaCampo(*m_itens, "numeroItem", *itens, "numeroItem");
                rd::CopiaCampo(*m_itens, "descricao", *itens, "descricao");
                rd::CopiaCampo(*m_itens, "quantidade", *itens, "quantidade");
                rd::CopiaCampo(*m_itens, "vlrUnitario", *itens, "vlrUnitario");
                rd::CopiaCampo(*m_itens, "qtdDevolvida", *itens, "qtdDevolvida");
                rd::CopiaCampo(*m_itens, "fk_unidadeFisica", *itens, "fk_unidadeFisica");
                rd::F(*m_itens, "MaterialTransformado")->SetAsBoolean(false);
                m_itens->Post();
            }
        }
    }
    m_notas->First();
    RestringeItens();
    m_itens->First();
}

TKxField* TRetornoDevolucaoClienteHandle::ItemFieldByName(const QString& nome) const
{
    return m_itens->FieldByName(nome);
}

bool TRetornoDevolucaoClienteHandle::ValidaQtdDevolver() const
{
    namespace rd = retornodevolucaocliente;
    if (!m_itens->Active() || m_itens->IsEmpty())
        return true;
    const TKxDecimal pendente = rd::Dec(*m_itens, "quantidade") - rd::Dec(*m_itens, "qtdDevolvida");
    return rd::Dec(*m_itens, "qtdDevolver") <= pendente;
}

qint64 TRetornoDevolucaoClienteHandle::ItemAcimaDoPendente()
{
    namespace rd = retornodevolucaocliente;
    if (!m_itens->Active())
        return 0;
    m_itens->CheckBrowseMode();
    const TKxBookmark marca = m_itens->GetBookmark();
    rd::TSemControles semControles{m_itens.get()};
    m_itens->CancelRange();
    qint64 acima = 0;
    for (m_itens->First(); !m_itens->Eof() && acima == 0; m_itens->Next()) {
        if (rd::Dec(*m_itens, "qtdDevolver") > rd::Dec(*m_itens, "quantidade") - rd::Dec(*m_itens, "qtdDevolvida"))
            acima = rd::F(*m_itens, "pk_itemPedidoNota")->AsLargeInt();
    }
    RestringeItens();
    if (marca && m_itens->BookmarkValid(marca))
        m_itens->GotoBookmark(marca);
    return acima;
}

void TRetornoDevolucaoClienteHandle::SetMaterialTransformado(bool transformado)
{
    if (!m_itens->Active() || m_itens->IsEmpty())
        return;
    if (m_itens->State() == dsBrowse)
        m_itens->Edit();
    m_itens->FieldByName(QStringLiteral("MaterialTransformado"))->SetAsBoolean(transformado);
    m_itens->Post();
}

bool TRetornoDevolucaoClienteHandle::TransacaoAberta() const
{
    return m_transacao != nullptr;
}

void TRetornoDevolucaoClienteHandle::Confirma()
{
    if (!m_transacao)
        return;
    m_transacao->Commit();
    m_transacao.reset();
}

void TRetornoDevolucaoClienteHandle::Desfaz()
{
    if (!m_transacao)
        return;
    std::unique_ptr<TKxTransacao> transacao = std::move(m_transacao);
    transacao->Rollback();
}

void TRetornoDevolucaoClienteHandle::CriaNotaSaida()
{
    // A charge-only note is tied to the note it charges: without one it
    // would fail at its save with a bare key message.
    if (!m_nota && m_modo == SomenteCobranca && m_notaVinculada <= 0)
        throw EKxError(QStringLiteral("-Informe a Nota para a operação Somente Cobrança!"));
    // A note kept after a rolled-back save is saved again in a new transaction.
    if (!m_transacao)
        m_transacao = std::make_unique<TKxTransacao>();
    if (m_nota)
        return;
    auto nota = std::make_unique<TNotaSaida>();
    nota->LoadByPk(-1);
    nota->Append();
    nota->SetFieldAsInteger(TPedidoNota::fk_empresa, m_empresa);
    nota->SetFieldAsString(TNota::fk_serieNota, m_serie);
    nota->SetFieldAsInteger(TPedidoNota::fk_clifor, m_transferencia ? m_clienteDestino : m_cliente);
    nota->SetFieldAsInteger(TPedidoNota::fk_operNota, m_operacao);
    nota->setProperty("OperacaoRealizar", m_modo);
    if (m_modo == SomenteCobranca) {
        TNotaLink* links = nota->GetNotaLinks();
        links->Append();
        links->SetFieldAsInteger(TNotaLink::pk_PedidoNota, nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
        links->SetFieldAsInteger(TNotaLink::fk_PedidoNota, m_notaVinculada);
        links->Post();
    }
    m_nota = std::move(nota);
}

void TRetornoDevolucaoClienteHandle::RemoveGerados()
{
    TItemNota* itens = m_nota->GetItems();
    for (qint64 chave : std::as_const(m_itensGerados)) {
        if (itens->LocatePK(chave))
            itens->Delete();
    }
    m_itensGerados.clear();
    TPedidoNotaMensagem* mensagens = m_nota->GetMensagens();
    for (qint64 chave : std::as_const(m_mensagensGeradas)) {
        if (mensagens->LocatePK(chave))
            mensagens->Delete();
    }
    m_mensagensGeradas.clear();
}

void TRetornoDevolucaoClienteHandle::GeraNotaSaida()
{
    namespace rd = retornodevolucaocliente;
    CriaNotaSaida();
    TBusinessSemValidacao semValidacao(m_nota.get());
    rd::TSemControles semControles{m_itens.get(), m_notasGeradas.get()};
    m_itens->CheckBrowseMode();
    TItemNotaSaida* itens = m_nota->GetItems();
    if (itens->IsEditing())
        itens->Post();
    struct TRestaura {
        TRetornoDevolucaoClienteHandle* h;
        ~TRestaura()
        {
            try {
                h->m_itens->SetIndexFieldNames(QStringLiteral("pk_pedidoNota"));
                h->RestringeItens();
                h->m_itens->First();
                h->m_notasGeradas->First();
            } catch (...) {
            }
        }
    } restaura{this};
    const bool refazendo = !m_itensGerados.isEmpty();
    RemoveGerados();
    m_itens->CancelRange();
    m_itens->SetIndexFieldNames(QStringLiteral("Ordem;descricao"));
    TKxWaitGuard espera(QStringLiteral("Aguarde... Gerando Nota em memória"), m_itens->RecordCount());
    QString chavesDevolvidas;
    bool ultimoTransformado = false;
    for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
        const bool transformado = rd::F(*m_itens, "MaterialTransformado")->AsBoolean();
        ultimoTransformado = transformado;
        const TKxDecimal quantidade = rd::Dec(*m_itens, "qtdDevolver");
        if (quantidade.Sign() <= 0)
            continue;
        if (transformado && m_modo != SomenteCobranca)
            TNotaHandle::DistribuiQuantidadeReferenciada(
                itens, int(rd::F(*m_itens, "pk_itemPedidoNota")->AsLargeInt()), quantidade);
        KxWaitStep();
        AdicionaItem(quantidade, transformado, chavesDevolvidas);
    }
    AdicionaMensagens(chavesDevolvidas);
    // Items taken away by a second run leave gaps in the numbering.
    if (ultimoTransformado || refazendo)
        itens->Renumera();
    m_notasGeradas->EmptyDataSet();
    m_notasGeradas->Append();
    rd::F(*m_notasGeradas, "pk_pedidoNota")->SetAsLargeInt(m_nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    TCliForGeneric* cliente = m_nota->GetCliFor();
    rd::F(*m_notasGeradas, "nome")->SetAsString(cliente && !cliente->IsEmpty()
                                                    ? cliente->GetFieldAsString(TCliForGeneric::nome).trimmed()
                                                    : QString());
    m_notasGeradas->Post();
}

void TRetornoDevolucaoClienteHandle::AdicionaItem(const TKxDecimal& quantidade, bool transformado,
                                                  QString& chavesDevolvidas)
{
    namespace rd = retornodevolucaocliente;
    const qint64 chaveOrigem = rd::F(*m_itens, "pk_itemPedidoNota")->AsLargeInt();
    TItemNotaEntrada origem;
    if (!origem.LoadByPk(chaveOrigem) || origem.IsEmpty())
        throw EKxError(QStringLiteral("-Item %1 da nota de entrada não encontrado.").arg(chaveOrigem));

    // The formula by the kind of return; a transfer takes the formula's
    // transfer counterpart. An empty counterpart keeps what came before it.
    TFormulaFiscal* formula = origem.GetFormulaFiscal();
    const bool temFormula = formula && !formula->IsEmpty();
    QString macro = origem.GetFieldAsString(TItemPedidoNota::fk_macro).trimmed();
    if (temFormula) {
        const QString porModo = formula->GetFieldAsString(
            !transformado && m_modo == SomenteCobranca ? TFormulaFiscal::fk_macroServico
                                                       : TFormulaFiscal::fk_macroRemessa).trimmed();
        if (!porModo.isEmpty())
            macro = porModo;
        if (m_transferencia) {
            const QString transf = formula->GetFieldAsString(TFormulaFiscal::fk_MacroTransf).trimmed();
            if (!transf.isEmpty())
                macro = transf;
        }
    }

    TItemNotaSaida* itens = m_nota->GetItems();
    itens->Append();
    const qint64 chaveNova = itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    itens->SetFieldAsString(TItemPedidoNota::fk_produto, origem.GetFieldAsString(TItemPedidoNota::fk_produto));
    itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, m_operacao);
    if (!macro.isEmpty())
        itens->SetFieldAsString(TItemPedidoNota::fk_macro, macro);
    for (int coluna : {int(TItemPedidoNota::fk_unidadeFisica), int(TItemPedidoNota::descricao),
                       int(TItemPedidoNota::descricaoRed), int(TItemPedidoNota::fk_cfop),
                       int(TItemPedidoNota::sitTributaria)}) {
        if (origem.IsFieldNull(coluna))
            itens->SetFieldNull(coluna);
        else
            itens->SetFieldAsString(coluna, origem.GetFieldAsString(coluna));
    }
    itens->SetFieldAsString(TItemPedidoNota::consumo, QStringLiteral("0"));
    itens->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade);
    itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, origem.GetFieldAsDecimal(TItemPedidoNota::vlrUnitario));
    itens->SetFieldDecimal(TItemPedidoNota::percDesconto, origem.GetFieldAsDecimal(TItemPedidoNota::percDesconto));
    if (itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica) == 0 && temFormula &&
        formula->GetFieldAsInteger(TFormulaFiscal::fk_operFisica) != 0)
        itens->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, formula->GetFieldAsInteger(TFormulaFiscal::fk_operFisica));

    TItemNotaLink* links = itens->GetItemNotaLink();
    links->Append();
    links->SetFieldAsInteger(TItemNotaLink::fk_itemNota, chaveNova);
    links->SetFieldAsInteger(TItemNotaLink::fk_itemNotaDest, chaveOrigem);
    links->SetFieldDecimal(TItemNotaLink::quantidade, m_modo == SomenteCobranca ? TKxDecimal() : quantidade);
    links->Post();
    chavesDevolvidas += QString::number(chaveOrigem) + QLatin1Char(',');

    if (!transformado) {
        std::unique_ptr<TKxDataSet> notas = TNotaEntradaDAO::SqlNotasDosItens(QString::number(chaveOrigem)).CriaQuery();
        notas->Open();
        if (!notas->IsEmpty())
            itens->SetFieldAsString(TItemPedidoNota::Obs,
                                    QStringLiteral("Devolução da Nota :") + rd::Texto(*notas, "NUMERO") +
                                        QStringLiteral(", Item: ") +
                                        QString::number(origem.GetFieldAsInteger(TItemPedidoNota::numeroItem)));
    }

    std::unique_ptr<TKxDataSet> centros = TNotaSaidaDAO::SqlCentrosCustoItem(int(chaveOrigem)).CriaQuery();
    centros->Open();
    TItemCentroCusto* centrosNovos = itens->GetCentroCustos();
    for (centros->First(); !centros->Eof(); centros->Next()) {
        centrosNovos->Append();
        centrosNovos->SetFieldAsInteger(TItemCentroCusto::fk_itemPedidoNota, chaveNova);
        centrosNovos->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto,
                                        centros->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->AsLargeInt());
        centrosNovos->SetFieldDecimal(TItemCentroCusto::quantidade, quantidade);
        centrosNovos->Post();
    }
    itens->Post();
    m_itensGerados << chaveNova;
}

void TRetornoDevolucaoClienteHandle::AdicionaMensagens(const QString& chavesDevolvidas)
{
    namespace rd = retornodevolucaocliente;
    TPedidoNotaMensagem* mensagens = m_nota->GetMensagens();
    const auto adiciona = [&](const QString& texto) {
        mensagens->Append();
        mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, texto);
        mensagens->SetFieldAsString(TPedidoNotaMensagem::digitado, QStringLiteral("0"));
        mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("0"));
        m_mensagensGeradas << mensagens->GetFieldAsLargeInt(TPedidoNotaMensagem::pk_pedidonotamensagem);
        mensagens->Post();
    };

    if (!chavesDevolvidas.isEmpty()) {
        std::unique_ptr<TKxDataSet> notas = TNotaEntradaDAO::SqlNotasDosItens(chavesDevolvidas).CriaQuery();
        notas->Open();
        if (!notas->IsEmpty()) {
            QString texto = QStringLiteral("Sua(s) NF(s): ");
            for (notas->First(); !notas->Eof(); notas->Next())
                texto += rd::Texto(*notas, "NUMERO") + QStringLiteral(" - ") +
                         notas->FieldByName(QStringLiteral("DATAEMISSAO"))->AsDateTime().date().toString(
                             QStringLiteral("dd/MM/yyyy")) +
                         QStringLiteral(" *** ");
            adiciona(texto);
        }
    }

    QString pedidos;
    TItemNotaSaida* itens = m_nota->GetItems();
    TBusinessPosicao posicao(itens);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TItemPedidoNotaLink* links = itens->GetItemPedidoNotaLink();
        if (!links || !links->Active())
            continue;
        for (links->First(); !links->Eof(); links->Next()) {
            const qint64 item = links->GetFieldAsLargeInt(TItemPedidoNotaLink::fk_itemPedido);
            if (item > 0)
                pedidos += QString::number(item) + QLatin1Char(',');
        }
    }
    if (!pedidos.isEmpty()) {
        std::unique_ptr<TKxDataSet> lista = TNotaEntradaDAO::SqlPedidosDosItens(pedidos).CriaQuery();
        lista->Open();
        if (!lista->IsEmpty()) {
            QString texto = QStringLiteral("Seu Pedidos: ");
            for (lista->First(); !lista->Eof(); lista->Next())
                texto += rd::Texto(*lista, "SEUPEDIDO") + QStringLiteral(" *** ");
            adiciona(texto);
        }
    }
}

qint64 TRetornoDevolucaoClienteHandle::GetPkNotaGerada() const
{
    if (!m_notasGeradas->Active() || m_notasGeradas->IsEmpty())
        return 0;
    return m_notasGeradas->FieldByName(QStringLiteral("pk_pedidoNota"))->AsLargeInt();
}

TSqlComando TRetornoDevolucaoClienteHandle::SqlNotasSaidaCliente(int empresa, qint64 cliente)
{
    return TNotaEntradaDAO::SqlNotasSaidaCliente(empresa, cliente);
}

void TRetornoDevolucaoClienteHandle::AtualizaChaveNFeOrigem(TNotaSaida* nota)
{
    if (!nota || !nota->Active() || nota->IsEmpty())
        return;
    TOperNota* operacao = nota->GetOperNota();
    if (!operacao || operacao->IsEmpty() || !operacao->GetFieldAsBoolean(TOperNota::devolucao))
        return;
    TItemNotaSaida* itens = nota->GetItems();
    if (!itens->Active() || itens->IsEmpty() || !TNfeSpedHandle::CfopDevolucao(itens->GetFieldAsString(TItemPedidoNota::fk_cfop)))
        return;
    TItemNotaLink* links = itens->GetItemNotaLink();
    if (!links->Active() || links->IsEmpty())
        return;
    TItemNotaEntrada devolvido;
    if (!devolvido.LoadByPk(links->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest)) || devolvido.IsEmpty())
        return;
    const QVariant chave =
        TNfeSpedDao::SqlChaveArmazenada(devolvido.GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNota)).PrimeiroValor();
    TBusinessSemValidacao semValidacao(nota);
    nota->Edit();
    nota->SetFieldAsString(TNota::Chv_NFeOrigem, chave.toString().trimmed());
    nota->Post();
    nota->ApplyUpdates(0);
}
