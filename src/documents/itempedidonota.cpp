/*
 * Behaviour shared by order and note items: the item dataset with its child lists, field
 * validators and change handlers, the inputs of the fiscal automation, the item totals and a
 * companion tax row. Changes to product, consumption, quantity, discount, formula and operation
 * flow into AplicaAutomacaoFiscal, AtualizaClassifFiscal and CalculaTotaisItem. DoEvent drives the
 * row's life: it checks the fiscal context before edit or insert, creates and links a tax row
 * after insert, runs AntesGravar before post, recalculates the header after post and renumbers
 * after delete. Lookups of parameters, products, units, packages and cost centres are cached per
 * item, can be lent to other items through Consultas, and are dropped on open and close. A
 * TPreenchimento holds totals back while a new row is filled and writes them once, when the fill
 * ends or the row posts.
 */
#include "itempedidonota.h"

#include "calculoimpostositem.h"
#include "cotacaoitemlinkitempedido.h"
#include "itemcentrocusto.h"
#include "itempedidonotavendedor.h"
#include "pedidonota.h"
#include "pedidonotaimposto.h"
#include "pedidonotahandle.h"
#include "registrosescopo.h"
#include "scitemlinkitempedido.h"
#include "unitarioestado.h"

#include "automacaofiscal.h"
#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "classiffiscal.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "config.h"
#include "empresa.h"
#include "fatcfop.h"
#include "formulafiscal.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "kxgravacoes.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxtextutils.h"
#include "operfisica.h"
#include "opernota.h"
#include "prefcomercial.h"
#include "produto.h"
#include "runtimesession.h"
#include "sittributaria.h"
#include "unidadefisica.h"
#include "kxsql.h"

namespace itempedidonota {

// Divisor of every percentage here: 10 % of 50,00 is 10 × 50,00 / 100 = 5,00.
const TKxDecimal kCem = TKxDecimal::FromInt(100);

// The session company's preferences, as its GetPrefComercial gives them. The
// object given last is taken again while the company object is the same and
// that object is still open on the company's preferences key: then
// GetPrefComercial would give it again without reading (items ask several
// times each).
bool DecimalDaLinha(const TKxField* campo, const QVariant& valor, TKxDecimal& lido, bool& nulo);

TPrefComercial* PreferenciasSessao()
{
    struct TUltimas {
        const TEmpresa* empresa = nullptr;
        QPointer<TPrefComercial> preferencias;
    };
    // Each thread keeps its own last answer; the QPointer turns null when the preferences object
    // is destroyed, which forces a new GetPrefComercial.
    thread_local TUltimas ultimas;
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    // The preferences key is compared too, so a company whose Fk_Preferencia now points elsewhere
    // has its preferences asked again.
    if (ultimas.empresa == empresa && ultimas.preferencias && ultimas.preferencias->Active() &&
        MesmaChave(ultimas.preferencias->PKValue(), QVariant(empresa->GetFieldAsInteger(TEmpresa::Fk_Preferencia))))
        return ultimas.preferencias.data();
    TPrefComercial* preferencias = empresa->GetPrefComercial();
    ultimas.empresa = empresa;
    ultimas.preferencias = preferencias;
    return preferencias;
}

} // namespace itempedidonota

// The tax dataset is a child of the item and is opened later, by DoEvent on open or on the first
// insert.
TItemPedidoNota::TItemPedidoNota(QObject* owner)
    : TBusiness(owner),
      m_imposto(new TPedidoNotaImposto(this))
{
    AddChild<TItemCentroCusto>(QStringLiteral("CentroCustos"));
    AddChild<TItemPedidoNotaVendedor>(QStringLiteral("ComissaoVendedor"));
    AddChild<TUnitarioEstado>(QStringLiteral("UnitarioEstado"));
    AddChild<TScItemLinkItemPedido>(QStringLiteral("ScItemLinkItemPedido"));
    AddChild<TCotacaoItemLinkItemPedido>(QStringLiteral("CotacaoItemLinkItemPedido"));
    // These columns must hold a value before a post; several are filled by the handlers below
    // (descriptions and unit from the product) or after insert (tax key, status, ZFM flag).
    for (int coluna : {fk_unidadeFisica, fk_operNota, fk_macro, Fk_OperFisica, statusCalc, descZfm, fk_pedidoNota,
                       descricao, descricaoRed, fk_pedidoNotaImposto})
        SetRequired(coluna);
    // Validators add their own message and return false; the change handlers run once the field's
    // value has changed.
    SetFieldValidateEvent(fk_macro, [this](TBusinessFieldInfo*) { return ValidaMacro(); });
    SetFieldValidateEvent(quantidade, [this](TBusinessFieldInfo*) { return ValidaQuantidade(); });
    SetFieldValidateEvent(percDesconto, [this](TBusinessFieldInfo*) { return ValidaPercDesconto(); });
    SetFieldValidateEvent(fk_produto, [this](TBusinessFieldInfo*) { return ValidaProduto(); });
    SetFieldValidateEvent(grupoImpressao, [this](TBusinessFieldInfo*) { return ValidaGrupoImpressao(); });
    SetFieldChangeEvent(fk_produto, [this](TBusinessFieldInfo*) { ProdutoChange(); });
    SetFieldChangeEvent(consumo, [this](TBusinessFieldInfo*) { ConsumoChange(); });
    SetFieldChangeEvent(quantidade, [this](TBusinessFieldInfo*) { QuantidadeChange(); });
    SetFieldChangeEvent(percDesconto, [this](TBusinessFieldInfo*) { PercDescontoChange(); });
    SetFieldChangeEvent(fk_macro, [this](TBusinessFieldInfo*) { MacroChange(); });
    SetFieldChangeEvent(fk_operNota, [this](TBusinessFieldInfo*) { OperNotaChange(); });
    // The header totals are not marked for recalculation until a post or delete sets this.
    RecalcularTotais = false;
}

TItemPedidoNota::~TItemPedidoNota() = default;

void TItemPedidoNota::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    // Items hang on the header by FK_PedidoNota and come in NumeroItem order.
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemPedidoNota"));
    info->KeyField = QStringLiteral("PK_ItemPedidoNota");
    info->MasterField = QStringLiteral("FK_PedidoNota");
    SetOrderField(QStringLiteral("NumeroItem"));
#define KOVA_COLUMN_NAME(name) QStringLiteral(#name),
    // The macro turns each listed column into its name as a string literal, making the field list.
    AddFields({KOVA_ITEMPEDIDONOTA_COLUMNS(KOVA_COLUMN_NAME, KOVA_COLUMN_NAME)});
#undef KOVA_COLUMN_NAME
}

TPedidoNota* TItemPedidoNota::GetPedidoNota() const
{
    // The header is the item's Qt parent; an item under anything else throws rather than giving
    // null.
    auto* pedidoNota = qobject_cast<TPedidoNota*>(parent());
    if (!pedidoNota)
        throw EKxError(QStringLiteral("-Objeto Parent Pedido não encontrado."));
    return pedidoNota;
}

bool TItemPedidoNota::IsSaida() const
{
    // The class names compared as they stand, without building a string at
    // every field change that asks; the answer kept for the header's class.
    const QMetaObject* meta = GetPedidoNota()->metaObject();
    if (meta != m_classeCabecalho) {
        const char* classe = meta->className();
        // Only the two outgoing header classes, in any letter case, give true; any other class
        // name, including a descendant's, gives false.
        m_saida = qstricmp(classe, "TPEDIDOSAIDA") == 0 || qstricmp(classe, "TNOTASAIDA") == 0;
        m_classeCabecalho = meta;
    }
    return m_saida;
}

TCotacaoItemLinkItemPedido* TItemPedidoNota::GetCotacaoItemLinkItemPedido() const
{
    // Looked up by name on every call, unlike the three getters below, which keep the child once
    // found.
    return FindChild<TCotacaoItemLinkItemPedido>(QStringLiteral("CotacaoItemLinkItemPedido"));
}

TItemCentroCusto* TItemPedidoNota::GetCentroCustos() const
{
    return m_filhoCentroCustos.Get(this, QStringLiteral("CentroCustos"));
}

TItemPedidoNotaVendedor* TItemPedidoNota::GetComissaoVendedor() const
{
    return m_filhoComissaoVendedor.Get(this, QStringLiteral("ComissaoVendedor"));
}

TUnitarioEstado* TItemPedidoNota::GetUnitarioEstado() const
{
    return m_filhoUnitarioEstado.Get(this, QStringLiteral("UnitarioEstado"));
}

TFormulaFiscal* TItemPedidoNota::GetFormulaFiscal()
{
    // Like the other record getters, it first drops remembered misses if saves were confirmed
    // since, then looks up by the current key.
    ConfereGravacoes();
    return m_formulaFiscal.Get(this, FieldOf(fk_macro)->Value(), UsaRegistrosEscopo());
}

TAutomacaoFiscal* TItemPedidoNota::GetAutomacaoFiscal()
{
    // The documents of one direction a run builds share one automation and
    // the operations and formulas it read (each question sets every input).
    if (UsaRegistrosEscopo()) {
        // The scope's objects live as long as its outermost opening: the one
        // found is kept for that opening and direction.
        const bool saida = IsSaida();
        const quint64 geracao = TRegistrosEscopo::Geracao();
        if (m_automacaoEscopo && m_automacaoEscopoGeracao == geracao && m_automacaoEscopoSaida == saida)
            return m_automacaoEscopo;
        // One shared automation per direction, found by name in the scope; when the factory builds
        // it, memorizing is switched on.
        const QString nome = saida ? QStringLiteral("AutomacaoFiscal|S") : QStringLiteral("AutomacaoFiscal|E");
        m_automacaoEscopo = TRegistrosEscopo::Partilhado<TAutomacaoFiscal>(nome, [] {
            auto automacao = std::make_unique<TAutomacaoFiscal>();
            automacao->SetMemoriza(true);
            return automacao;
        });
        m_automacaoEscopoGeracao = geracao;
        m_automacaoEscopoSaida = saida;
        return m_automacaoEscopo;
    }
    // Outside a scope each item owns its automation, built on first use with memorizing on.
    if (!m_automacao) {
        m_automacao = new TAutomacaoFiscal(this);
        m_automacao->SetMemoriza(true);
    }
    return m_automacao;
}

TProduto* TItemPedidoNota::GetProduto()
{
    return GetProdutoDaChave(FieldOf(fk_produto)->Value());
}

TProduto* TItemPedidoNota::GetProdutoDaChave(const QVariant& chave)
{
    ConfereGravacoes();
    // The lookup shares the scope's records while UsaRegistrosEscopo holds.
    return m_produto.Get(this, chave, UsaRegistrosEscopo());
}

void TItemPedidoNota::UsaRelacionadosDe(TItemPedidoNota& origem)
{
    // Nothing is borrowed from itself or from an empty source.
    if (&origem == this || origem.IsEmpty())
        return;
    // Only the records the source has a key for are borrowed.
    if (!origem.IsFieldNull(fk_produto))
        m_produto.Borrow(origem.GetProduto());
    if (!origem.IsFieldNull(fk_macro))
        m_formulaFiscal.Borrow(origem.GetFormulaFiscal());
    // The source's own provider is taken, so a chain of borrowers all reach one set of caches; an
    // item never points to itself.
    TItemPedidoNota& consultas = origem.Consultas();
    if (&consultas != this)
        m_consultasDe = &consultas;
}

bool TItemPedidoNota::UsaRegistrosEscopo() const
{
    // Outside an open scope, and while the header is saving, each item reads its own records.
    if (!TRegistrosEscopo::Aberto())
        return false;
    const auto* cabecalho = qobject_cast<const TPedidoNota*>(parent());
    return cabecalho && !cabecalho->Gravando();
}

TItemPedidoNota& TItemPedidoNota::Consultas()
{
    // Either the item set by UsaRelacionadosDe or this one; the caches of ParametroGeral and the
    // *Local methods live on the item returned.
    return m_consultasDe ? *m_consultasDe : *this;
}

TClassifFiscal* TItemPedidoNota::GetClassifFiscal()
{
    ConfereGravacoes();
    return m_classifFiscal.Get(this, FieldOf(fk_clasFiscal)->Value(), UsaRegistrosEscopo());
}

TFatCfop* TItemPedidoNota::GetCfop()
{
    ConfereGravacoes();
    return m_cfop.Get(this, FieldOf(fk_cfop)->Value(), UsaRegistrosEscopo());
}

TOperFisica* TItemPedidoNota::GetOperFisica()
{
    ConfereGravacoes();
    return m_operFisica.Get(this, FieldOf(Fk_OperFisica)->Value(), UsaRegistrosEscopo());
}

TUnidadeFisica* TItemPedidoNota::GetUnidadeFisica()
{
    ConfereGravacoes();
    return m_unidadeFisica.Get(this, FieldOf(fk_unidadeFisica)->Value(), UsaRegistrosEscopo());
}

bool TItemPedidoNota::OperacaoCabecalho(int coluna)
{
    // False when the header has no operation row or its row is empty.
    TOperNota* operacao = GetPedidoNota()->GetOperNota();
    return operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(coluna);
}

QString TItemPedidoNota::ParametroGeral(const QString& nome)
{
    TItemPedidoNota& consultas = Consultas();
    // Callers ask by the same few literal names: the name as given finds the
    // answer without being normalized again.
    const auto dado = consultas.m_parametrosPorNome.constFind(nome);
    if (dado != consultas.m_parametrosPorNome.constEnd())
        return dado.value();
    // Second level, by normalized name: "CentroCustoItemPedidoCompra" and
    // "CENTROCUSTOITEMPEDIDOCOMPRA" share one read of the configuration.
    const QString chave = nome.trimmed().toUpper();
    const auto lido = consultas.m_parametrosGerais.constFind(chave);
    if (lido != consultas.m_parametrosGerais.constEnd()) {
        consultas.m_parametrosPorNome.insert(nome, lido.value());
        return lido.value();
    }
    TConfig* config = GetConfigGeral();
    QString valor;
    if (config->IsGeneral()) {
        // One read of the row serves every parameter the document asks.
        if (!consultas.m_linhaConfigGeral)
            consultas.m_linhaConfigGeral = config->OpenRow();
        // The column is found by the name as given; a null value becomes an empty string, anything
        // else is trimmed.
        const TKxField* campo = consultas.m_linhaConfigGeral->FieldByName(nome);
        valor = campo->IsNull() ? QString() : campo->AsString().trimmed();
    } else {
        // A non-general configuration is asked one name at a time; the answer is trimmed.
        valor = config->GetValue(nome).toString().trimmed();
    }
    // Both maps keep the answer, empty ones too, so each parameter is read from the configuration
    // at most once until the caches are forgotten.
    consultas.m_parametrosGerais.insert(chave, valor);
    consultas.m_parametrosPorNome.insert(nome, valor);
    return valor;
}

bool TItemPedidoNota::ProdutoAtivoLocal(int operFisica, const QString& produto)
{
    // Keyed by location and product as given, so the same product in two locations is read twice.
    const QPair<int, QString> chave(operFisica, produto);
    QHash<QPair<int, QString>, bool>& lidos = Consultas().m_produtosAtivosLocal;
    const auto lido = lidos.constFind(chave);
    if (lido != lidos.constEnd())
        return lido.value();
    const bool ativo = TPedidoNotaHandle::ProdutoAtivoLocal(operFisica, produto);
    lidos.insert(chave, ativo);
    return ativo;
}

TKxDecimal TItemPedidoNota::FatorUnidade(const QString& unidade)
{
    const TKxDecimal um = TKxDecimal::FromInt(1);
    const QString chave = unidade.trimmed();
    // A blank unit has factor 1 and is not kept.
    if (chave.isEmpty())
        return um;
    QHash<QString, TKxDecimal>& lidos = Consultas().m_fatoresUnidade;
    const auto lido = lidos.constFind(chave);
    if (lido != lidos.constEnd())
        return lido.value();
    TKxDecimal fator = um;
    // A zero or negative factor in the register is ignored and leaves 1; a unit that is not found
    // also gives 1.
    const auto aplica = [&fator](TUnidadeFisica& registro) {
        const TKxDecimal lida = registro.GetFieldAsDecimal(TUnidadeFisica::fator);
        if (lida > TKxDecimal())
            fator = lida;
    };
    // Within a scope the unit comes from the scope's objects; otherwise a record is loaded by key
    // on each miss.
    if (TUnidadeFisica* doEscopo = UsaRegistrosEscopo() ? TRegistrosEscopo::Objeto<TUnidadeFisica>(chave) : nullptr) {
        if (doEscopo->Active() && !doEscopo->IsEmpty())
            aplica(*doEscopo);
    } else {
        TUnidadeFisica registro;
        if (registro.LoadByPk(chave) && !registro.IsEmpty())
            aplica(registro);
    }
    // The factor, 1 included, is kept by trimmed unit name.
    lidos.insert(chave, fator);
    return fator;
}

TKxDecimal TItemPedidoNota::PesoEmbalagemLocal(const QString& embalagem, const TKxDecimal& quantidade)
{
    // No package, no package weight: zero.
    if (embalagem.trimmed().isEmpty())
        return TKxDecimal();
    QHash<QString, QVector<QVariant>>& lidas = Consultas().m_embalagens;
    auto lida = lidas.constFind(embalagem);
    // The package row is read once per name as given, not trimmed, and kept even when it has no
    // data; the weight is worked out from it and the quantity on every call.
    if (lida == lidas.constEnd())
        lida = lidas.insert(embalagem, TPedidoNotaHandle::LinhaEmbalagem(embalagem));
    return TPedidoNotaHandle::PesoEmbalagem(lida.value(), quantidade);
}

bool TItemPedidoNota::CentroCustoPermitidoLocal(int apropFinan, int centroCusto)
{
    const QPair<int, int> chave(apropFinan, centroCusto);
    QHash<QPair<int, int>, bool>& lidos = Consultas().m_centrosPermitidos;
    const auto lido = lidos.constFind(chave);
    if (lido != lidos.constEnd())
        return lido.value();
    // Answers, refusals included, are kept per financial appropriation and cost centre pair.
    const bool permitido = CentroCustoPermitido(apropFinan, centroCusto);
    lidos.insert(chave, permitido);
    return permitido;
}

void TItemPedidoNota::ConfereGravacoes()
{
    // A count of confirmed saves. When it has moved, a record remembered as missing may exist now,
    // so only the misses are dropped; found records stay.
    const quint64 gravacoes = KxGravacoesConfirmadas();
    if (gravacoes == m_gravacoesVistas)
        return;
    m_gravacoesVistas = gravacoes;
    m_formulaFiscal.ForgetMissing();
    m_produto.ForgetMissing();
    m_classifFiscal.ForgetMissing();
    m_cfop.ForgetMissing();
    m_operFisica.ForgetMissing();
    m_unidadeFisica.ForgetMissing();
}

void TItemPedidoNota::EsqueceCacheDocumento()
{
    // Zero marks the header context unread, so the next AtualizaAutomacao reads it again.
    m_contexto.geracao = 0;
    m_consultasDe.clear();
    m_parametrosGerais.clear();
    m_parametrosPorNome.clear();
    m_centrosPermitidos.clear();
    m_linhaConfigGeral.reset();
    m_produtosAtivosLocal.clear();
    m_fatoresUnidade.clear();
    m_embalagens.clear();
    m_macrosLidas.reset();
    // Only the item's own automation is told to forget; a scope's shared one is left as it is.
    if (m_automacao)
        m_automacao->Esquece();
    // Here every kept record is dropped, not only the misses.
    m_formulaFiscal.Forget();
    m_produto.Forget();
    m_classifFiscal.Forget();
    m_cfop.Forget();
    m_operFisica.Forget();
    m_unidadeFisica.Forget();
}

// --- fiscal context

void TItemPedidoNota::AtualizaAutomacao()
{
    // Sets every input of the automation from the header context and from the item's operation,
    // product and consumption. CarregaOperacoes, CarregaMacros and AplicaAutomacaoFiscal call it
    // before asking.
    TPedidoNota* pedidoNota = GetPedidoNota();
    TAutomacaoFiscal* automacao = GetAutomacaoFiscal();
    const bool saida = IsSaida();
    const int operacao = pedidoNota->GetFieldAsInteger(TPedidoNota::fk_operNota);
    TCliForGeneric* cliFor = pedidoNota->GetCliFor();
    const bool temCliFor = cliFor && !cliFor->IsEmpty();
    // The client's address list, found by name once for the client object.
    TCliForEndereco* enderecos = temCliFor ? m_enderecosCliFor.Get(cliFor, QStringLiteral("Enderecos")) : nullptr;
    const bool temEndereco = enderecos && enderecos->Active() && !enderecos->IsEmpty();

    // Every item of a run asks the same of its header: within one register
    // scope (whose rows the run does not change; a save takes none) it is
    // read once for a company and client key, client address row and
    // operation. The company and client rows are those of the header's keys
    // (the objects the header gives stand on them), so the keys are compared.
    const quint64 geracao = UsaRegistrosEscopo() ? TRegistrosEscopo::Geracao() : 0;
    const QVariant chaveEmpresa = pedidoNota->FieldOf(TPedidoNota::fk_empresa)->Value();
    const QVariant chaveCliFor = pedidoNota->FieldOf(TPedidoNota::fk_clifor)->Value();
    const QVariant chaveEndereco = temEndereco ? enderecos->PKValue() : QVariant();
    TContextoCabecalho& contexto = m_contexto;
    // Objects and keys are both compared: the same client object standing on another key is read
    // again.
    const bool guardado = geracao != 0 && contexto.geracao == geracao && contexto.cabecalho == pedidoNota &&
                          contexto.saida == saida && contexto.operacao == operacao && contexto.cliFor == cliFor &&
                          contexto.enderecos == enderecos && MesmaChave(contexto.chaveEmpresa, chaveEmpresa) &&
                          MesmaChave(contexto.chaveCliFor, chaveCliFor) &&
                          MesmaChave(contexto.chaveEndereco, chaveEndereco);
    if (!guardado) {
        // Kept again only once read whole.
        contexto.geracao = 0;
        TEmpresa* empresa = pedidoNota->GetEmpresa();
        const bool temEmpresa = empresa && !empresa->IsEmpty();
        const QString ufEmpresa = temEmpresa ? empresa->GetFieldAsString(TEmpresa::fk_uf).trimmed() : QString();
        const QString ufCliente =
            temEndereco ? enderecos->GetFieldAsString(TCliForEndereco::fk_uf).trimmed() : QString();
        QString tipoPessoa;
        QString ie;
        // Outgoing: from the company's state to the client's, with the client's person type and
        // the registration of the commercial address. Incoming: the reverse states, with the
        // company's type and registration.
        if (saida) {
            contexto.ufOrigem = ufEmpresa;
            contexto.ufDestino = ufCliente;
            tipoPessoa = temCliFor ? cliFor->GetFieldAsString(TCliForGeneric::tipoPessoa) : QString();
            if (temEndereco) {
                // The state registration of the commercial address, without
                // moving the list off the row the document stands on.
                enderecos->PushBookmark();
                try {
                    if (enderecos->LocateComercial())
                        ie = enderecos->GetFieldAsString(TCliForEndereco::ie);
                } catch (...) {
                    enderecos->PopBookmark();
                    throw;
                }
                enderecos->PopBookmark();
            }
        } else {
            contexto.ufOrigem = ufCliente;
            contexto.ufDestino = ufEmpresa;
            tipoPessoa = temEmpresa ? empresa->GetFieldAsString(TEmpresa::tipoPessoa) : QString();
            ie = temEmpresa ? empresa->GetFieldAsString(TEmpresa::ie) : QString();
        }
        // Only "J" counts as a legal person, in any case and with spaces around it.
        const bool juridica = tipoPessoa.trimmed().toUpper() == QLatin1String("J");
        if (itempedidonota::PreferenciasSessao()->GetFieldAsBoolean(TPrefComercial::TratarPjIsentoPf))
            contexto.juridica = juridica && !OnlyDigits(ie).isEmpty();
        else
            contexto.juridica = juridica;
        contexto.autoFiscalPadrao = OperacaoCabecalho(TOperNota::AutoFiscalPadrao);
        contexto.geracao = geracao;
        contexto.cabecalho = pedidoNota;
        contexto.saida = saida;
        contexto.operacao = operacao;
        contexto.cliFor = cliFor;
        contexto.enderecos = enderecos;
        contexto.chaveEmpresa = chaveEmpresa;
        contexto.chaveCliFor = chaveCliFor;
        contexto.chaveEndereco = chaveEndereco;
    }

    // Incoming items switch the state rule off; outgoing ones leave it as the automation holds it.
    if (!saida)
        automacao->SetRegraEstado(false);
    automacao->SetOperNota(operacao);
    // The item's own operation, which may differ from the header's.
    automacao->SetOperNotaItem(GetFieldAsInteger(fk_operNota));
    automacao->SetUFOrigem(contexto.ufOrigem);
    automacao->SetPessoaJuridica(contexto.juridica);
    automacao->SetUFDestino(contexto.ufDestino);
    automacao->SetProduto(GetFieldAsString(fk_produto));
    automacao->SetConsumo(GetFieldAsBoolean(consumo));
    automacao->SetAutoFiscalPadrao(contexto.autoFiscalPadrao);
}

void TItemPedidoNota::CarregaOperacoes()
{
    AtualizaAutomacao();
    GetAutomacaoFiscal()->CarregaOperacoes();
}

void TItemPedidoNota::CarregaMacros()
{
    AtualizaAutomacao();
    CarregaMacrosDe(GetAutomacaoFiscal());
}

void TItemPedidoNota::CarregaMacrosDe(TAutomacaoFiscal* automacao)
{
    // The automation keeps each list it read (nothing but this item's own
    // forgetting clears them): asked again with the inputs of this item's last
    // question, while it still holds the list it answered then, it would
    // answer that list again.
    const quint64 geracao = automacao == m_automacao ? 0 : TRegistrosEscopo::Geracao();
    const bool padrao = automacao->AutoFiscalPadrao();
    // With the default automation, only operation and person type must match; otherwise product
    // and both states must match too. The list's data pointer must still be the one kept, so any
    // reload inside the automation counts as a change.
    const auto mesmas = [&](const TMacrosLidas& lidas) {
        return lidas.automacao == automacao && lidas.geracao == geracao &&
               lidas.operNotaItem == automacao->OperNotaItem() && lidas.autoFiscalPadrao == padrao &&
               lidas.juridica == automacao->PessoaJuridicaEfetiva() &&
               automacao->GetMacros().constData() == lidas.macros.constData() &&
               (padrao || (lidas.produto == automacao->Produto() && lidas.ufOrigem == automacao->UFOrigem() &&
                           lidas.ufDestino == automacao->UFDestino()));
    };
    if (m_macrosLidas && mesmas(*m_macrosLidas))
        return;
    // Reset before loading, so a throw in CarregaMacros leaves no record of a list that was never
    // read.
    m_macrosLidas.reset();
    automacao->CarregaMacros();
    m_macrosLidas = TMacrosLidas{automacao,
                                 geracao,
                                 automacao->OperNotaItem(),
                                 padrao,
                                 automacao->PessoaJuridicaEfetiva(),
                                 automacao->Produto(),
                                 automacao->UFOrigem(),
                                 automacao->UFDestino(),
                                 automacao->GetMacros()};
}

void TItemPedidoNota::AplicaAutomacaoFiscal()
{
    // Order: inputs, operations, the item's operation when only one is possible, then formulas for
    // that operation.
    AtualizaAutomacao();
    TAutomacaoFiscal* automacao = GetAutomacaoFiscal();
    automacao->CarregaOperacoes();
    // Only a single candidate is set; with none or several, the field is left to the user. Setting
    // it fires OperNotaChange, which clears the formula before it is chosen below.
    if (automacao->GetOperacoes().size() == 1)
        SetFieldAsInteger(fk_operNota, automacao->GetOperacoes().first().toLongLong());
    // The operation may have changed the item's operation in the automation.
    automacao->SetOperNotaItem(GetFieldAsInteger(fk_operNota));
    CarregaMacrosDe(automacao);
    // Likewise, only a single formula is set, which fires MacroChange.
    if (automacao->GetMacros().size() == 1)
        SetFieldAsString(fk_macro, automacao->GetMacros().first());
}

void TItemPedidoNota::AtualizaClassifFiscal()
{
    // Per company: the first of the product's classifications, in the order of their keys, that
    // belongs to the session company, or 0 when there is none.
    if (itempedidonota::PreferenciasSessao()->GetFieldAsBoolean(TPrefComercial::ClasFiscalPorEmpresa)) {
        const int empresa = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
        const QVector<kxsql::TRow> linhas = kxsql::Select(
            GetDefaultConnection(),
            QStringLiteral("SELECT FIRST 1 C.PK_CLASFISCAL FROM FATPRODUTOCLASSFISCAL P "
                           "JOIN FATCLASFISCAL C ON C.PK_CLASFISCAL = P.FK_CLASFISCAL "
                           "WHERE C.FK_EMPRESA = :EMPRESA AND P.FK_PRODUTO = :PRODUTO ORDER BY P.PK_PRODUTOCLASSFISCAL"),
            {{QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("PRODUTO"), GetFieldAsString(fk_produto)}});
        SetFieldAsInteger(fk_clasFiscal, linhas.isEmpty() ? 0 : linhas[0][0].toLongLong());
        return;
    }
    TProduto* produto = GetProduto();
    // Otherwise the product's own classification, or 0 without a product.
    SetFieldAsInteger(fk_clasFiscal,
                      produto && !produto->IsEmpty() ? produto->GetFieldAsInteger(TProduto::fk_clasfiscal) : 0);
}

// --- validators

void TItemPedidoNota::VerificaContextoFiscal()
{
    // Runs before every edit and insert. The header needs an operation, and the company needs a
    // state and a person type of "J" or "P"; each missing one throws.
    TPedidoNota* pedidoNota = GetPedidoNota();
    if (pedidoNota->GetFieldAsInteger(TPedidoNota::fk_operNota) <= 0)
        throw EKxError(QStringLiteral("-Operacão não definida no pedido!"));
    TEmpresa* empresa = pedidoNota->GetEmpresa();
    if (!empresa || empresa->IsEmpty() || empresa->GetFieldAsString(TEmpresa::fk_uf).trimmed().isEmpty())
        throw EKxError(QStringLiteral("-Estado da empresa não definido!"));
    const QString tipo = empresa->GetFieldAsString(TEmpresa::tipoPessoa).trimmed().toUpper();
    if (tipo != QLatin1String("J") && tipo != QLatin1String("P"))
        throw EKxError(QStringLiteral("-Tipo de pessoa da empresa inválido!"));
}

bool TItemPedidoNota::ValidaMacro()
{
    // Refreshes the inputs and the formula list first, so the check is made against the current
    // context.
    CarregaMacros();
    if (GetAutomacaoFiscal()->GetMacros().contains(GetFieldAsString(fk_macro).trimmed()))
        return true;
    // An unknown formula is refused only on outgoing documents with validation on; on incoming
    // ones any formula passes.
    if (IsSaida() && !ValidationDisabled()) {
        AddValidationMessage(fk_macro, QStringLiteral("-Fórmula Fiscal inválida!"));
        return false;
    }
    return true;
}

bool TItemPedidoNota::ValidaQuantidade()
{
    // Zero and negative quantities are refused.
    if (GetFieldAsDecimal(quantidade) > TKxDecimal())
        return true;
    AddValidationMessage(quantidade, QStringLiteral("-Quantidade inválida!"));
    return false;
}

bool TItemPedidoNota::ValidaPercDesconto()
{
    // Only 100 and above are refused.
    if (GetFieldAsDecimal(percDesconto) < itempedidonota::kCem)
        return true;
    AddValidationMessage(percDesconto, QStringLiteral("-Percentual de desconto inválido!"));
    return false;
}

bool TItemPedidoNota::ValidaProduto()
{
    if (GetFieldAsString(fk_produto).trimmed().isEmpty()) {
        AddValidationMessage(fk_produto, QStringLiteral("-Código do Produto não pode estar em branco!"));
        return false;
    }
    TProduto* produto = GetProduto();
    // A product key with no product row passes here; only an existing, inactive product is
    // refused.
    if (produto && !produto->IsEmpty() && !produto->GetFieldAsBoolean(TProduto::prodAtivo)) {
        AddValidationMessage(fk_produto,
                             QStringLiteral("-Produto %1 inativo!").arg(GetFieldAsString(fk_produto).trimmed()));
        return false;
    }
    return true;
}

bool TItemPedidoNota::ValidaGrupoImpressao()
{
    const QString grupo = GetFieldAsString(grupoImpressao).trimmed();
    // Only "0", "2" and "3" pass, after trimming.
    if (grupo == QLatin1String("0") || grupo == QLatin1String("2") || grupo == QLatin1String("3"))
        return true;
    AddValidationMessage(grupoImpressao, QStringLiteral("-Grupo de impressão inválido!"));
    return false;
}

// --- change handlers

void TItemPedidoNota::ProdutoChange()
{
    // A copy sets every column filled here after the product itself.
    if (DerivadosPelaCopia())
        return;
    // Clears the unit price and copies both descriptions (blank without a product); the unit
    // changes only when there is a product.
    TProduto* produto = GetProduto();
    const bool temProduto = produto && !produto->IsEmpty();
    SetFieldDecimal(vlrUnitario, TKxDecimal());
    SetFieldAsString(descricaoRed, temProduto ? produto->GetFieldAsString(TProduto::descricaoRed) : QString());
    SetFieldAsString(descricao, temProduto ? produto->GetFieldAsString(TProduto::descricao) : QString());
    if (temProduto)
        SetFieldAsString(fk_unidadeFisica, produto->GetFieldAsString(TProduto::fk_unidadeVenda));
    // The fiscal automation and classification follow the new product; then a Simples company gets
    // a zero ICMS rate.
    AplicaAutomacaoFiscal();
    AtualizaClassifFiscal();
    TEmpresa* empresa = GetPedidoNota()->GetEmpresa();
    if (empresa && !empresa->IsEmpty() && empresa->GetFieldAsBoolean(TEmpresa::optanteSimples))
        SetFieldDecimal(aliqICMS, TKxDecimal());
}

void TItemPedidoNota::ConsumoChange()
{
    AplicaAutomacaoFiscal();
    AtualizaClassifFiscal();
}

void TItemPedidoNota::MacroChange()
{
    TFormulaFiscal* formula = GetFormulaFiscal();
    // Items imported from XML keep their physical operation; otherwise a formula that has one sets
    // it.
    if (!ImportadoXml()) {
        if (formula && !formula->IsEmpty() && !formula->IsFieldNull(TFormulaFiscal::fk_operFisica))
            SetFieldAsInteger(Fk_OperFisica, formula->GetFieldAsInteger(TFormulaFiscal::fk_operFisica));
    }
}

void TItemPedidoNota::OperNotaChange()
{
    // A new operation makes the formula invalid; clearing it fires MacroChange.
    SetFieldAsString(fk_macro, QString());
}

void TItemPedidoNota::QuantidadeChange()
{
    CalculaTotaisItem();
}

void TItemPedidoNota::PercDescontoChange()
{
    CalculaTotaisItem();
}

void TItemPedidoNota::TotaisChange()
{
    CalculaTotaisItem();
}

// --- values

void TItemPedidoNota::CalculaTotaisItem()
{
    // Callers count on the item being in edit afterwards, as writing the
    // totals always left it.
    Edit();
    // While a fill is inserting, only the inputs are recorded; the totals are written from them
    // when the fill ends or the row posts.
    if (m_preenchendo && GetInternalDataSet()->State() == dsInsert) {
        m_totaisPendentes = TEntradasTotais{GetFieldAsDecimal(quantidade), GetFieldAsDecimal(vlrUnitario),
                                            GetFieldAsDecimal(percDesconto), FieldOf(fk_produto)->Value(),
                                            GetFieldAsString(Fk_Embalagem)};
        return;
    }
    AtualizaTotaisItem();
}

TItemPedidoNota::TPreenchimento::TPreenchimento(TItemPedidoNota& itens)
{
    // A fill starts only on an inserting row that is not being filled already; otherwise the guard
    // does nothing, so a nested guard leaves the outer one in charge.
    if (itens.m_preenchendo || itens.GetInternalDataSet()->State() != dsInsert)
        return;
    m_itens = &itens;
    itens.IniciaPreenchimento();
}

TItemPedidoNota::TPreenchimento::~TPreenchimento()
{
    try {
        Conclui();
    } catch (...) {
        // Only reached when the fill was cut short by an error of its own.
    }
}

void TItemPedidoNota::TPreenchimento::Conclui()
{
    TItemPedidoNota* itens = m_itens.data();
    // Cleared first, so a second Conclui, or the destructor after one, does nothing.
    m_itens.clear();
    // A post may have ended the fill already in DoEvent, which leaves nothing to write.
    if (!itens || !itens->m_preenchendo)
        return;
    itens->m_preenchendo = false;
    itens->m_derivadosPelaCopia = false;
    itens->GravaPendentes();
}

void TItemPedidoNota::TPreenchimento::DerivadosPelaCopia()
{
    // Marks that the copy sets the derived columns, so ProdutoChange leaves them alone until the
    // fill ends.
    if (TItemPedidoNota* itens = m_itens.data(); itens && itens->m_preenchendo)
        itens->m_derivadosPelaCopia = true;
}

bool TItemPedidoNota::DerivadosPelaCopia() const
{
    // True only while a marked fill is inserting its row.
    return m_preenchendo && m_derivadosPelaCopia && GetInternalDataSet()->State() == dsInsert;
}

void TItemPedidoNota::IniciaPreenchimento()
{
    m_preenchendo = true;
    m_derivadosPelaCopia = false;
    m_totaisPendentes.reset();
}

void TItemPedidoNota::GravaPendentes()
{
    std::optional<TEntradasTotais> entradas;
    entradas.swap(m_totaisPendentes);
    // Taken out first, so pending values are written at most once; a row no longer inserting drops
    // them.
    if (!entradas || GetInternalDataSet()->State() != dsInsert)
        return;
    // The product is looked up by the key recorded, the one the row held when the totals were
    // asked.
    GravaTotais(TotaisDe(entradas->qtd, entradas->unitario, entradas->percentual,
                         GetProdutoDaChave(entradas->produto), entradas->embalagem));
}

bool TItemPedidoNota::AtualizaTotaisItem()
{
    // Worked out now: what a fill left pending is older.
    m_totaisPendentes.reset();
    return GravaTotais(TotaisDe(GetFieldAsDecimal(quantidade), GetFieldAsDecimal(vlrUnitario),
                                GetFieldAsDecimal(percDesconto), GetProduto(), GetFieldAsString(Fk_Embalagem)));
}

bool TItemPedidoNota::GravaTotais(const TTotaisItem& totais)
{
    // Filling an item asks for its totals at every quantity, price, discount
    // and operation it takes, mostly to the values it already holds: a total
    // that does not move is not written again (no handler watches these
    // columns).
    bool mudou = false;
    const auto grava = [&](int coluna, const TKxDecimal& valor) {
        // The row's value read once, as IsFieldNull and GetFieldAsDecimal
        // give it (a form only the field reads is read through it).
        const TKxField* campo = FieldOf(coluna);
        TKxDecimal atual;
        bool nulo = false;
        // A stored form DecimalDaLinha cannot read falls back to the field's own readers.
        if (!itempedidonota::DecimalDaLinha(campo, campo->Value(), atual, nulo)) {
            nulo = IsFieldNull(coluna);
            if (!nulo)
                atual = GetFieldAsDecimal(coluna);
        }
        // A null column is always written, even with a zero total, so it ends non-null.
        if (!nulo && atual == valor)
            return;
        SetFieldDecimal(coluna, valor);
        mudou = true;
    };
    grava(totalBruto, totais.bruto);
    grava(totalLiquido, totais.liquido);
    grava(pesoLiquidoTotal, totais.pesoLiquido);
    grava(pesoBrutoTotal, totais.pesoBruto);
    // True when any of the four columns was written.
    return mudou;
}

TItemPedidoNota::TTotaisItem TItemPedidoNota::TotaisDe(const TKxDecimal& qtd, const TKxDecimal& unitario,
                                                       const TKxDecimal& percentual, TProduto* produto,
                                                       const QString& embalagem)
{
    TTotaisItem totais;
    // Gross total in cents: 3 × 10,333 = 30,999 → 31,00.
    totais.bruto = RoundByMask(QStringLiteral("0.00"), qtd * unitario);
    // The discount in cents, so that the net total and the discount add up
    // to the gross total as the note prints them (GetValorDescontoItem).
    TKxDecimal desconto(0, 2);
    // Example: 7,5 % of 10,333 is 0,774975 at six places and 0,77498 at five; × 3 = 2,32494 →
    // 2,32; net 31,00 − 2,32 = 28,68. A zero percent leaves the discount at 0,00.
    if (!percentual.IsZero()) {
        const TKxDecimal descontoUnitario = RoundByMask(
            QStringLiteral("0.000000"), (percentual * unitario).Dividido(itempedidonota::kCem, 12));
        desconto = RoundByMask(QStringLiteral("0.00"), qtd * RoundByMask(QStringLiteral("0.00000"), descontoUnitario));
    }
    totais.liquido = totais.bruto - desconto;
    const bool temProduto = produto && !produto->IsEmpty();
    // Weights to four places; without a product both product weights are zero, but the package
    // weight still counts.
    totais.pesoLiquido =
        temProduto ? RoundDecimals(qtd * produto->GetFieldAsDecimal(TProduto::pesoLiquido), 4) : TKxDecimal();
    const TKxDecimal pesoProduto =
        temProduto ? RoundDecimals(qtd * produto->GetFieldAsDecimal(TProduto::pesoBruto), 4) : TKxDecimal();
    totais.pesoBruto = pesoProduto + PesoEmbalagemLocal(embalagem, qtd);
    return totais;
}

TKxDecimal TItemPedidoNota::GetDescontoUnitario()
{
    // Six places, before the rounding to five that the totals apply: 0,774975 in the example of
    // TotaisDe.
    return RoundByMask(QStringLiteral("0.000000"),
                       (GetFieldAsDecimal(percDesconto) * GetFieldAsDecimal(vlrUnitario)).Dividido(itempedidonota::kCem, 12));
}

void TItemPedidoNota::SetDescontoUnitario(const TKxDecimal& valor)
{
    const TKxDecimal unitario = GetFieldAsDecimal(vlrUnitario);
    // A discount on a zero price is refused; a zero discount on it passes and clears the
    // percentage.
    if (unitario.IsZero() && !valor.IsZero())
        throw EKxError(QStringLiteral("-Informe o valor unitário antes do desconto."));
    TKxDecimal desconto = valor;
    // With a percentage already set, the value passed is not used: the current unit discount gives
    // the percentage again.
    if (!GetFieldAsDecimal(percDesconto).IsZero())
        desconto = GetDescontoUnitario();
    TKxDecimal percentual;
    // Example: 1,55 off 10,00 gives 15,500000 %; no positive discount or no price gives 0.
    if (desconto > TKxDecimal() && !unitario.IsZero())
        percentual = RoundByMask(QStringLiteral("0.000000"), (desconto * itempedidonota::kCem).Dividido(unitario, 12));
    SetFieldDecimal(percDesconto, percentual);
}

TKxDecimal TItemPedidoNota::GetValorDescontoItem()
{
    // Without a percent there is no discount: the rounding below gives 0,00.
    if (GetFieldAsDecimal(percDesconto).IsZero())
        return TKxDecimal(0, 2);
    // Five places, then quantity, then cents, the same steps as TotaisDe.
    const TKxDecimal unitario = RoundByMask(QStringLiteral("0.00000"), GetDescontoUnitario());
    return RoundByMask(QStringLiteral("0.00"), GetFieldAsDecimal(quantidade) * unitario);
}

TKxDecimal TItemPedidoNota::GetValorDespesasItem()
{
    return GetFieldAsDecimal(VlrFrete) + GetFieldAsDecimal(VlrSeguro) + GetFieldAsDecimal(VlrOutrasDesp);
}

TKxDecimal TItemPedidoNota::GetValorEncargoFinanItem()
{
    // The header percentage of the item's gross total, to ten places: 2 % of 31,00 is 0,62.
    return (GetPedidoNota()->GetFieldAsDecimal(TPedidoNota::percEncargoFinan) * GetFieldAsDecimal(totalBruto))
        .Dividido(itempedidonota::kCem, 10);
}

TKxDecimal TItemPedidoNota::GetQuantidadeProdutos()
{
    // A pending edit is posted first, so the current row's quantity counts.
    if (IsEditing())
        Post();
    TKxDecimal total;
    if (!Active() || IsEmpty())
        return total;
    // Read where the rows stand, without moving the list: each move would
    // restrict every child of the items to the row and back again.
    if (QuantidadeProdutosSemMover(total))
        return total;
    // The partial sum of a pass that gave up is discarded.
    total = TKxDecimal();
    PushBookmark();
    try {
        for (First(); !Eof(); Next()) {
            TProduto* produto = GetProduto();
            // Only goods ("P") count; services and items without a product add nothing.
            if (produto && !produto->IsEmpty() &&
                produto->GetFieldAsString(TProduto::produtoservico).trimmed().toUpper() == QLatin1String("P"))
                total += GetFieldAsDecimal(quantidade);
        }
    } catch (...) {
        PopBookmark();
        throw;
    }
    PopBookmark();
    return total;
}

bool TItemPedidoNota::QuantidadeProdutosSemMover(TKxDecimal& total)
{
    const TKxDataSet* dados = GetInternalDataSet();
    const TKxField* campoProduto = FieldOf(fk_produto);
    const TKxField* campoQuantidade = FieldOf(quantidade);
    static const QMetaType tipoDecimal = QMetaType::fromType<TKxDecimal>();
    for (int linha = 0; linha < dados->RecordCount(); ++linha) {
        const QVariant valor = dados->ValueAt(linha, campoQuantidade->Index());
        // Only the plain stored forms; anything else is read through the field.
        if (!KxIsNull(valor) && valor.metaType() != tipoDecimal)
            return false;
        // Products come from the item's own lookup by each row's key.
        TProduto* produto = m_produto.Get(this, dados->ValueAt(linha, campoProduto->Index()), UsaRegistrosEscopo());
        if (!produto || produto->IsEmpty() ||
            produto->GetFieldAsString(TProduto::produtoservico).trimmed().toUpper() != QLatin1String("P"))
            continue;
        // A null quantity adds nothing.
        if (KxIsNull(valor))
            continue;
        // As GetFieldAsDecimal gives it.
        TKxDecimal lida = *static_cast<const TKxDecimal*>(valor.constData());
        // Scaled as the field reads it: BCD to the field's size, currency to four places.
        switch (campoQuantidade->DataType()) {
        case ftBCD:
        case ftFMTBcd:
            lida = lida.Rescaled(qMax(0, campoQuantidade->Size()));
            break;
        case ftCurrency:
            lida = lida.Rescaled(4);
            break;
        default:
            break;
        }
        total += lida;
    }
    return true;
}

namespace itempedidonota {

// A decimal column of a row as GetFieldAsDecimal gives it; false for a
// stored form only the field reads.
bool DecimalDaLinha(const TKxField* campo, const QVariant& valor, TKxDecimal& lido, bool& nulo)
{
    static const QMetaType tipoDecimal = QMetaType::fromType<TKxDecimal>();
    // Scale: the size for BCD columns, four for currency, none (-1) for any other type.
    int escala = -1;
    switch (campo->DataType()) {
    case ftBCD:
    case ftFMTBcd:
        escala = qMax(0, campo->Size());
        break;
    case ftCurrency:
        escala = 4;
        break;
    default:
        break;
    }
    // A null reads as zero at the column's scale and sets nulo; only values already held as
    // TKxDecimal are read directly.
    nulo = KxIsNull(valor);
    if (nulo)
        lido = TKxDecimal(0, escala < 0 ? 0 : escala);
    else if (valor.metaType() == tipoDecimal)
        lido = *static_cast<const TKxDecimal*>(valor.constData());
    else
        return false;
    if (escala >= 0)
        lido = lido.Rescaled(escala);
    return true;
}

// A text column of a row as GetFieldAsString gives it; false for a stored
// form only the field reads.
bool TextoDaLinha(const QVariant& valor, QString& lido)
{
    if (KxIsNull(valor)) {
        lido = QString();
        return true;
    }
    // Only a plain QString is read here; any other type falls back to the field.
    if (valor.metaType().id() != QMetaType::QString)
        return false;
    lido = valor.toString();
    return true;
}

} // namespace itempedidonota

bool TItemPedidoNota::PesosSemMover(QVector<TPesoItem>& pesos)
{
    namespace ipn = itempedidonota;
    // Reads gross weight, quantity and gross total of every row without scrolling. It gives false,
    // with an empty list, as soon as one row cannot be taken as it stands.
    pesos.clear();
    // A closed list, or one with an edit in progress, is not read this way.
    if (!Active() || IsEditing())
        return false;
    const TKxDataSet* dados = GetInternalDataSet();
    const TKxField* campoQuantidade = FieldOf(quantidade);
    const TKxField* campoUnitario = FieldOf(vlrUnitario);
    const TKxField* campoPercentual = FieldOf(percDesconto);
    const TKxField* campoProduto = FieldOf(fk_produto);
    const TKxField* campoEmbalagem = FieldOf(Fk_Embalagem);
    const TKxField* campoStatus = FieldOf(statusCalc);
    // The four stored totals, each with its place in guardados.
    const std::pair<int, const TKxField*> gravados[] = {{0, FieldOf(totalBruto)},
                                                        {1, FieldOf(totalLiquido)},
                                                        {2, FieldOf(pesoLiquidoTotal)},
                                                        {3, FieldOf(pesoBrutoTotal)}};
    QVector<TPesoItem> lidos;
    lidos.reserve(dados->RecordCount());
    for (int linha = 0; linha < dados->RecordCount(); ++linha) {
        QString status;
        QString produtoTexto;
        QString embalagem;
        if (!ipn::TextoDaLinha(dados->ValueAt(linha, campoStatus->Index()), status) ||
            !ipn::TextoDaLinha(dados->ValueAt(linha, campoProduto->Index()), produtoTexto) ||
            !ipn::TextoDaLinha(dados->ValueAt(linha, campoEmbalagem->Index()), embalagem))
            return false;
        // The status the totals would write: "C", unless hand-made ("R") or imported ("D").
        const QString statusLimpo = status.trimmed();
        if (status != QLatin1String("C") && statusLimpo != QLatin1String("R") && statusLimpo != QLatin1String("D"))
            return false;
        TKxDecimal qtd;
        TKxDecimal unitario;
        TKxDecimal percentual;
        bool nulo = false;
        if (!ipn::DecimalDaLinha(campoQuantidade, dados->ValueAt(linha, campoQuantidade->Index()), qtd, nulo) ||
            !ipn::DecimalDaLinha(campoUnitario, dados->ValueAt(linha, campoUnitario->Index()), unitario, nulo) ||
            !ipn::DecimalDaLinha(campoPercentual, dados->ValueAt(linha, campoPercentual->Index()), percentual, nulo))
            return false;
        const QVariant chaveProduto = dados->ValueAt(linha, campoProduto->Index());
        TProduto* produto = m_produto.Get(this, chaveProduto, UsaRegistrosEscopo());
        const TTotaisItem totais = TotaisDe(qtd, unitario, percentual, produto, embalagem);
        TKxDecimal guardados[4];
        for (const auto& [posicao, campo] : gravados) {
            // A null or unreadable stored total refuses the whole read.
            if (!ipn::DecimalDaLinha(campo, dados->ValueAt(linha, campo->Index()), guardados[posicao], nulo) || nulo)
                return false;
        }
        // The stored totals must equal the ones worked out now, so a row whose inputs changed
        // without its totals being written refuses the read.
        if (guardados[0] != totais.bruto || guardados[1] != totais.liquido || guardados[2] != totais.pesoLiquido ||
            guardados[3] != totais.pesoBruto)
            return false;
        TPesoItem peso;
        peso.pesoBruto = guardados[3];
        peso.quantidade = qtd;
        peso.totalBruto = guardados[0];
        // A service item: a product that is not goods.
        peso.servico = !KxIsNull(chaveProduto) && !produtoTexto.trimmed().isEmpty() && produto && produto->Active() &&
                       !produto->IsEmpty() &&
                       produto->GetFieldAsString(TProduto::produtoservico).trimmed() != QLatin1String("P");
        lidos << peso;
    }
    // The list is given only when every row passed.
    pesos = std::move(lidos);
    return true;
}

int TItemPedidoNota::GetGrupoProduto()
{
    TProduto* produto = GetProduto();
    return produto && !produto->IsEmpty() ? produto->GetFieldAsInteger(TProduto::fk_grupoProd) : 0;
}

void TItemPedidoNota::LiberaImpostosManuais()
{
    if (!Active() || IsEmpty())
        return;
    PushBookmark();
    try {
        for (First(); !Eof(); Next()) {
            // Hand-made tax rows ("R") go back to computed ("C"), each posted on its own; all
            // other rows are left untouched.
            if (GetFieldAsString(statusCalc) != QLatin1String("R"))
                continue;
            Edit();
            SetFieldAsString(statusCalc, QStringLiteral("C"));
            Post();
        }
    } catch (...) {
        PopBookmark();
        throw;
    }
    PopBookmark();
}

void TItemPedidoNota::CalculaImpostos(const TKxDecimal& descontoZfm)
{
    const TCalculoImpostosItem::TFabrica& fabrica = TCalculoImpostosItem::Fabrica();
    // Without a registered calculation factory, or when it builds nothing, the calculation is
    // refused with the same message.
    if (!fabrica)
        throw EKxError(TCalculoImpostosItem::MsgIndisponivel);
    if (!qobject_cast<TPedidoNota*>(parent()))
        throw EKxError(QStringLiteral("-Pedido não encontrado com \"pai\" do item."));
    std::unique_ptr<TCalculoImpostosItem> calculo = fabrica(this, descontoZfm);
    if (!calculo)
        throw EKxError(TCalculoImpostosItem::MsgIndisponivel);
    calculo->Calcula();
}

void TItemPedidoNota::Renumera()
{
    if (!Active() || IsEmpty())
        return;
    // The keys in their order first: numbering moves rows within the order.
    QVector<QVariant> chaves;
    for (First(); !Eof(); Next())
        chaves << PKValue();
    for (int i = 0; i < chaves.size(); ++i) {
        // Keys no longer found, and rows already on their number, are skipped: keys A, B, C
        // numbered 1, 3, 4 post only B (2) and C (3).
        if (!LocatePK(chaves[i]) || GetFieldAsInteger(numeroItem) == i + 1)
            continue;
        Edit();
        SetFieldAsInteger(numeroItem, i + 1);
        Post();
    }
    // Ends on the first row.
    First();
}

void TItemPedidoNota::NumeraItem()
{
    // The rows already there plus this one: the list holds the new row while it is inserted.
    if (GetInternalDataSet()->State() == dsInsert)
        SetFieldAsInteger(numeroItem, RecordCount());
    // A number already given is kept. With NumPadraoSAP, item 1 becomes "010" and item 12 "120";
    // otherwise "1" and "12".
    if (GetFieldAsString(NumItemPed).trimmed().isEmpty()) {
        const int numero = GetFieldAsInteger(numeroItem);
        if (ParametroGeral(QStringLiteral("NumPadraoSAP")) == QLatin1String("1"))
            SetFieldAsString(NumItemPed, QString::number(numero * 10).rightJustified(3, QLatin1Char('0')));
        else
            SetFieldAsString(NumItemPed, QString::number(numero));
    }
}

void TItemPedidoNota::AntesGravar()
{
    // Called from DoEvent at beBeforePost, after the totals left pending by a fill have been
    // written.
    NumeraItem();

    TFormulaFiscal* formula = GetFormulaFiscal();
    const bool temFormula = formula && !formula->IsEmpty();
    // Formulas that calculate no tax, outside XML imports, set the situation codes: the product's
    // origin digit plus characters two and three of the formula's situation, so origin "0" with
    // situation "040" gives "040".
    if (temFormula && !formula->GetFieldAsBoolean(TFormulaFiscal::calculaImposto) && !ImportadoXml()) {
        TProduto* produto = GetProduto();
        const QString origem = produto && !produto->IsEmpty() ? produto->GetOrigemMercadoria().trimmed() : QString();
        const QString situacao = formula->GetFieldAsString(TFormulaFiscal::fk_sitTributaria).trimmed();
        SetFieldAsString(sitTributaria, origem.left(1) + situacao.mid(1, 2));
        TSitTributaria* sit = formula->GetSitTributaria();
        if (sit && !sit->IsEmpty() && !sit->IsFieldNull(TSitTributaria::MotivoDesIcms))
            SetFieldAsInteger(MotivoDesIcms, sit->GetFieldAsInteger(TSitTributaria::MotivoDesIcms));
        else
            SetFieldNull(MotivoDesIcms);
        SetFieldAsString(Fk_CstPis, formula->GetFieldAsString(TFormulaFiscal::Fk_SitTribPis));
        SetFieldAsString(Fk_CstCofins, formula->GetFieldAsString(TFormulaFiscal::Fk_SitTribCofins));
        SetFieldAsString(Fk_CstIPI, formula->GetFieldAsString(TFormulaFiscal::Fk_SitTribIpi));
    }

    if (GetFieldAsString(grupoImpressao).trimmed().isEmpty())
        SetFieldAsString(grupoImpressao, QStringLiteral("0"));

    // The header's operation found once for both questions (the stock
    // place check between them only reads).
    TOperNota* operacao = GetPedidoNota()->GetOperNota();
    const auto operacaoMarca = [operacao](int coluna) {
        return operacao && !operacao->IsEmpty() && operacao->GetFieldAsBoolean(coluna);
    };
    // Skipped for processing operations; otherwise a product disabled at the item's location stops
    // the save.
    if (!operacaoMarca(TOperNota::beneficiamento) &&
        !ProdutoAtivoLocal(GetFieldAsInteger(Fk_OperFisica), GetFieldAsString(fk_produto)))
        throw EKxError(QStringLiteral("-O produto esta desativado dentro do Local de Estoque."));

    // Import notes take the formula's foreign CFOP.
    if (temFormula && operacaoMarca(TOperNota::NOTAIMPORTACAO))
        SetFieldAsString(fk_cfop, formula->GetFieldAsString(TFormulaFiscal::fk_cfopext));

    // An empty split, with total zero, passes; any other total must equal the quantity.
    if (ParametroGeral(QStringLiteral("CENTROCUSTOITEMPEDIDOCOMPRA")) == QLatin1String("1")) {
        TItemCentroCusto* centros = GetCentroCustos();
        const TKxDecimal total = centros && centros->Active() ? centros->GetQuantidadeTotal() : TKxDecimal();
        if (!total.IsZero() && total != GetFieldAsDecimal(quantidade)) {
            Mensagem(QStringLiteral("Rateio por Centro de custo não totaliza 100%!"));
            throw EKxAbort();
        }
    }

    // A zero price is refused only for products whose PermiteValorZero is exactly "0".
    if (GetFieldAsDecimal(vlrUnitario).IsZero()) {
        TProduto* produto = GetProduto();
        if (produto && !produto->IsEmpty() && produto->GetFieldAsString(TProduto::PermiteValorZero) == QLatin1String("0"))
            throw EKxError(QStringLiteral("Atenção: O Produto ") + GetFieldAsString(descricao) +
                           QStringLiteral(" não permite valor igual a zero!"));
    }
}

void TItemPedidoNota::DoEvent(quint8 code)
{
    // A fill's pending values are part of the row it posts; the fill ends there.
    if (code == beBeforePost && m_preenchendo) {
        m_preenchendo = false;
        m_derivadosPelaCopia = false;
        // Done before the base handler and AntesGravar, so their checks see the final totals.
        GravaPendentes();
    }
    TBusiness::DoEvent(code);
    switch (code) {
    case beBeforeEdit:
    case beBeforeInsert:
        // Every edit and insert needs a valid fiscal context; a throw here stops it.
        VerificaContextoFiscal();
        break;
    case beAfterInsert: {
        // Another row (the one filled was cancelled): what the fill left for
        // that one is not this one's.
        if (m_preenchendo)
            IniciaPreenchimento();
        // Each new item gets its own tax row, appended and posted at once; its key links the item
        // to it.
        if (!m_imposto->Active())
            m_imposto->AbreImpostosItens(GetParentBusiness() ? GetParentBusiness()->PKValue() : QVariant());
        m_imposto->Append();
        m_imposto->SetFieldAsString(TPedidoNotaImposto::IndProdEscala, QStringLiteral("S"));
        m_imposto->Post();
        SetFieldAsInteger(fk_pedidoNotaImposto,
                          m_imposto->GetFieldAsLargeInt(TPedidoNotaImposto::pk_PedidoNotaImposto));
        // New rows start with no classification, the session's print group ("0" when blank),
        // computed status and no ZFM discount.
        SetFieldAsInteger(fk_clasFiscal, 0);
        QString grupo = itempedidonota::PreferenciasSessao()->GetFieldAsString(TPrefComercial::grupoImpressao);
        if (grupo.trimmed().isEmpty())
            grupo = QStringLiteral("0");
        SetFieldAsString(grupoImpressao, grupo);
        SetFieldAsString(statusCalc, QStringLiteral("C"));
        SetFieldAsBoolean(descZfm, false);
        break;
    }
    case beAfterOpen: {
        EsqueceCacheDocumento();
        // A header without its row (a new document) has no item taxes to read.
        TBusiness* cabecalho = GetParentBusiness();
        m_imposto->AbreImpostosItens(cabecalho && !cabecalho->IsEmpty() ? cabecalho->PKValue() : QVariant());
        // The tax row follows the current item on open and on every scroll.
        if (!IsEmpty())
            m_imposto->LocalizaImposto(FieldOf(fk_pedidoNotaImposto)->Value());
        break;
    }
    case beAfterScroll:
        if (!IsEmpty())
            m_imposto->LocalizaImposto(FieldOf(fk_pedidoNotaImposto)->Value());
        break;
    case beAfterClose:
        // Caches go on close too, so a reopened document reads everything again.
        EsqueceCacheDocumento();
        m_imposto->Close();
        break;
    case beBeforePost:
        AntesGravar();
        break;
    case beAfterPost: {
        // The header totals need recalculating; they are computed at once when the item asks for
        // it, or when the online preference and the item's flag are both on.
        RecalcularTotais = true;
        const bool online = itempedidonota::PreferenciasSessao()->GetFieldAsBoolean(TPrefComercial::calculoOnLinePedidoNota);
        if (CalculaTotaisAoGravar || (online && CalculoOnLine))
            GetPedidoNota()->CalculaTotais();
        if (OperacaoCabecalho(TOperNota::NOTAIMPORTACAO)) {
            TFormulaFiscal* formula = GetFormulaFiscal();
            // Import notes mark the totals for recalculation only when the formula calculates tax.
            RecalcularTotais = formula && !formula->IsEmpty() && formula->GetFieldAsBoolean(TFormulaFiscal::calculaImposto);
        }
        // The header's calculation may leave the item in edit; it is posted again.
        if (IsEditing())
            Post();
        break;
    }
    case beBeforeApply:
        // The tax rows first: the items point to them.
        m_imposto->ApplyUpdates(1);
        break;
    case beAfterDeleteRemoved:
        // After deleted items are applied, the tax rows are applied again, so removed tax rows go
        // after the items that pointed to them.
        m_imposto->ApplyUpdates(2);
        break;
    case beBeforeDelete:
        // The tax key is taken while the row still exists, so its tax row can be deleted
        // afterwards.
        m_impostoRemovido = FieldOf(fk_pedidoNotaImposto)->Value();
        break;
    case beAfterDelete:
        if (m_imposto->Active() && !KxIsNull(m_impostoRemovido) && m_imposto->LocatePK(m_impostoRemovido))
            m_imposto->Delete();
        m_impostoRemovido = QVariant();
        RecalcularTotais = true;
        if (itempedidonota::PreferenciasSessao()->GetFieldAsBoolean(TPrefComercial::calculoOnLinePedidoNota))
            GetPedidoNota()->CalculaTotais();
        // The remaining items are numbered 1, 2, 3… in their order.
        Renumera();
        break;
    default:
        break;
    }
}
