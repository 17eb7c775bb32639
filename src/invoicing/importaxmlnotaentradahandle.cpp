/*
 * Loads a supplier's NF-e XML into a new incoming note and saves it. CarregaNota verifies the
 * file, refuses another company's or an already imported note, and fills the header in m_nota,
 * finding or creating the supplier and the carrier. CarregaProdutos then builds the m_itens grid,
 * one row per XML item, matched to products of the register. The user can adjust it through
 * LocalizaProdutosPorCodigo, EscolheProduto and CadastraProduto. CarregaItens writes the grid into
 * the note's items, locating each row by nItem, so it needs the grid filled first. CarregaTitulos
 * then adds instalments and totals, GravaNota saves and registers the access key, and m_xml,
 * Complemento and m_pedidoDoItem carry state between these steps.
 */
#include "importaxmlnotaentradahandle.h"

#include "importaxmlnotaentradadao.h"
#include "nfeentradaverificacao.h"
#include "osbeneficiamentoservico.h"

#include "atendimentopedidocompraxml.h"
#include "businessguards.h"
#include "cliforcontato.h"
#include "cliforendereco.h"
#include "cliforgeneric.h"
#include "tabelapreco.h"
#include "classiffiscal.h"
#include "fornecedorproduto.h"
#include "produto.h"
#include "unidadefisica.h"
#include "checkacess.h"
#include "config.h"
#include "itempedido.h"
#include "itempedidonotalink.h"
#include "opernota.h"
#include "pedidoentrada.h"
#include "pedidoentradadao.h"
#include "pedidoentradahandle.h"
#include "notaentradafacade.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "itemnotaentrada.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "notaentrada.h"
#include "notahandle.h"
#include "parcelafinanceira.h"
#include "pedidonotacondpagto.h"
#include "pedidonotaimposto.h"
#include "pedidonotamensagem.h"
#include "runtimesession.h"

#include <QDateTime>

#include <map>

namespace importaxmlnotaentrada {

// Only ASCII digits are kept, so punctuation and other scripts' digits drop out. For example
// "12.345.678/0001-90" gives "12345678000190".
QString Digitos(const QString& texto)
{
    QString digitos;
    for (QChar c : texto)
        if (c.isDigit() && c.unicode() < 128)
            digitos += c;
    return digitos;
}

int Empresa()
{
    // The key of the company of the logged-in session. Every company check and key lookup in the
    // import uses it.
    return RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas);
}

QString CnpjEmpresa()
{
    // Returns the company's CNPJ as bare digits, so it compares directly with the emitter and
    // recipient documents taken from the XML.
    return Digitos(RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::CNPJ));
}

void Campo(TKxDataSet& dados, const char* nome, TFieldType tipo, int tamanho = 0)
{
    // Declares one column of the in-memory grid. Decimal columns get a precision of 18, and the
    // size argument gives their scale.
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    if (tipo == ftBCD)
        def.Precision = 18;
    dados.FieldDefs().append(def);
}

TKxField* F(TKxDataSet& dados, const char* nome)
{
    return dados.FieldByName(QString::fromLatin1(nome));
}

TKxDecimal D(const TNoXml* no, const char* caminho)
{
    // A missing node reads as a zero decimal. That lets callers chain optional groups such as
    // ICMS, IPI or DI without checking for null.
    return no ? TNFeXml::Decimal(no->Valor(QString::fromLatin1(caminho))) : TKxDecimal();
}

QString T(const TNoXml* no, const char* caminho)
{
    // A missing node reads as an empty text.
    return no ? no->Valor(QString::fromLatin1(caminho)) : QString();
}

// The first child of a group whatever its name (ICMS00, ICMSSN102, ...).
const TNoXml* Unico(const TNoXml* grupo)
{
    // Returns the first child in file order, whatever its name.
    return grupo && !grupo->Filhos.isEmpty() ? &grupo->Filhos.first() : nullptr;
}

// Layout 3.10 and later date the note by dhEmi, earlier ones by dEmi.
bool LayoutNovo(const QString& versao)
{
    // The small tolerance keeps "3.10" counted as new even though it parses to a binary double.
    // "3.1" and "4.00" also count as new, and a text that does not parse counts as old.
    bool ok = false;
    const double numero = versao.toDouble(&ok);
    return ok && numero >= 3.10 - 1e-9;
}

} // namespace importaxmlnotaentrada

namespace ixn = importaxmlnotaentrada;

bool TImportaXMLNotaEntradaHandle::ExigeTransportadora(const QString& tipoFrete)
{
    // Only freight the recipient or a third party hires names a carrier to
    // register; freight of the sender (modFrete 0), own transport (3, 4) and
    // no transport (9) need none.
    const QString tipo = tipoFrete.trimmed();
    // The comparison is with the note's own freight kinds, which sit one above modFrete. Kinds "2"
    // and "3" therefore stand for modFrete 1 and 2.
    return tipo == QLatin1String("2") || tipo == QLatin1String("3");
}

const QString TImportaXMLNotaEntradaHandle::MsgOutraEmpresa = QStringLiteral("-Este XML não pertence a empresa logada.");
const QString TImportaXMLNotaEntradaHandle::MsgJaImportada =
    QStringLiteral("-Esta NF-e já foi importada na nota de entrada %1.");
const QString TImportaXMLNotaEntradaHandle::MsgValorDifereDoPedido =
    QStringLiteral("Valor do Item da Nota difere do informado no Pedido de Compra.\n\rDeseja Continuar ?");
const QString TImportaXMLNotaEntradaHandle::MsgCodigosRepetidos = QStringLiteral(
    "Existe Mais de um item com mesmo Código de Produto.\r\nA ligação de Fornecedor x Produto não será feita.");

// The note starts empty, loaded with key -1. The grid is indexed by nItem because CarregaItens
// finds rows by that number.
TImportaXMLNotaEntradaHandle::TImportaXMLNotaEntradaHandle()
    : m_nota(std::make_unique<TNotaEntrada>())
    , m_itens(std::make_unique<TKxDataSet>())
{
    m_nota->LoadByPk(-1);
    TKxDataSet& i = *m_itens;
    ixn::Campo(i, "Fk_Produto", ftString, 60);
    ixn::Campo(i, "CodProd", ftString, 60);
    ixn::Campo(i, "Descricao", ftString, 120);
    ixn::Campo(i, "UN", ftString, 6);
    ixn::Campo(i, "Qtde", ftBCD, 4);
    ixn::Campo(i, "nItem", ftInteger);
    ixn::Campo(i, "Fk_OperFisica", ftInteger);
    ixn::Campo(i, "PrecoVenda", ftBCD, 4);
    ixn::Campo(i, "ProdEquivalente", ftString, 60);
    ixn::Campo(i, "UNConv", ftString, 6);
    ixn::Campo(i, "Fator", ftFloat);
    ixn::Campo(i, "UNSaida", ftString, 6);
    ixn::Campo(i, "Camada", ftString, 20);
    ixn::Campo(i, "Fk_Banho", ftString, 30);
    i.CreateDataSet();
    i.SetIndexFields(QStringLiteral("nItem"));
}

TImportaXMLNotaEntradaHandle::~TImportaXMLNotaEntradaHandle() = default;

void TImportaXMLNotaEntradaHandle::CarregaNota(const QByteArray& conteudo)
{
    // Reading the file and both verifications may throw, and each throw happens before m_xml or
    // the note changes.
    const TNFeXml xml = TNFeXml::Le(conteudo);
    // Nothing of a file is used before it shows to be the authority's note
    // and its amounts add up.
    const TNFeEntradaVerificacao::TAutenticidade autenticidade = TNFeEntradaVerificacao::VerificaAutenticidade(xml);
    TNFeEntradaVerificacao::VerificaValores(xml);
    const QString empresa = ixn::CnpjEmpresa();
    const QString emitente = ixn::Digitos(xml.CnpjCpf(QStringLiteral("emit")));
    const QString destino = ixn::Digitos(xml.CnpjCpf(QStringLiteral("dest")));
    // Either party of the note may be the company. A company without a CNPJ refuses every file.
    if (empresa.isEmpty() || (emitente != empresa && destino != empresa))
        throw EKxError(MsgOutraEmpresa);
    // This check runs again inside GravaNota's transaction, because another import may save the
    // same key in the meantime.
    const QString anterior = TImportaXMLNotaEntradaDao::NotaComChave(ixn::Empresa(), xml.Chave());
    if (!anterior.isEmpty())
        throw EKxError(MsgJaImportada.arg(anterior));
    // Only a note without the authority's authorization needs the user's confirmation, and that
    // step may throw to stop the import.
    if (!autenticidade.Autorizada)
        TNFeEntradaVerificacao::ConfirmaSemProtocolo(xml);
    // m_xml is stored only after every check has passed. BuscaFornecedor and BuscaTransportadora,
    // called below, read from it.
    m_xml = xml;
    m_assinatura = autenticidade.Assinatura;

    TNotaEntrada& nota = *m_nota;
    // Validation is switched off while this object lives, so the header can be filled field by
    // field.
    TBusinessSemValidacao semValidacao(&nota);
    nota.Append();
    nota.SetFieldAsBoolean(TNotaEntrada::ImportXml, true);
    // Complemento fields that are zero or empty leave the note's defaults in place.
    // CarregaComplemento has to run first for them to apply.
    if (Complemento.fk_condPagto > 0)
        nota.SetFieldAsInteger(TPedidoNota::fk_condPagto, Complemento.fk_condPagto);
    if (!Complemento.fk_serieNota.isEmpty())
        nota.SetFieldAsString(TNota::fk_serieNota, Complemento.fk_serieNota);
    if (Complemento.fk_operNota > 0)
        nota.SetFieldAsInteger(TPedidoNota::fk_operNota, Complemento.fk_operNota);
    nota.SetFieldAsString(TNota::Id_Nfe, xml.Chave());
    // BuscaFornecedor returns -1 when the file carries no document and 0 when the user declines to
    // register. Either value is written as it stands.
    nota.SetFieldAsInteger(TPedidoNota::fk_clifor, int(BuscaFornecedor()));
    // Supplier numbers are kept in six digits at least.
    nota.SetFieldAsString(TPedidoNota::numero,
                          QString::number(TNFeXml::Inteiro(xml.Valor(QStringLiteral("ide/nNF"))))
                              .rightJustified(6, QLatin1Char('0')));
    // The entry date is the server's current date at midnight, not the local clock.
    nota.SetFieldAsDateTime(TNotaEntrada::DataEntrada, QDateTime(GetDefaultConnection()->DATE(), QTime()));
    const QString emissao = xml.Valor(ixn::LayoutNovo(xml.Versao()) ? QStringLiteral("ide/dhEmi")
                                                                      : QStringLiteral("ide/dEmi"));
    nota.SetFieldAsDateTime(TNota::dataEmissao, QDateTime(TNFeXml::Data(emissao), QTime()));
    // The note keeps the freight kind one above the NF-e's modFrete (0 to 4 of
    // the manual give 1 to 5), and 9, no transport, as it is: the kind the
    // note's own NF-e writes back as modFrete.
    const QString modFrete = xml.Valor(QStringLiteral("transp/modFrete")).trimmed();
    bool numerico = false;
    const int modalidade = modFrete.toInt(&numerico);
    // A blank or non-numeric modFrete is stored exactly as it is in the file.
    nota.SetFieldAsString(TPedidoNota::tipoFrete, numerico && modalidade >= 0 && modalidade <= 4
                                                      ? QString::number(modalidade + 1)
                                                      : modFrete);
    // A result of 0 leaves the note without a carrier. That happens when none is named or the user
    // refuses to register one.
    const qint64 transportadora = BuscaTransportadora();
    if (transportadora > 0)
        nota.SetFieldAsInteger(TNota::fk_transpNota, int(transportadora));
    // Only the first volume group is read, and without one the volume and weight fields stay
    // untouched.
    const TNoXml* volume = xml.InfNFe().Filho(QStringLiteral("transp/vol"));
    if (volume) {
        nota.SetFieldAsString(TNota::caracVolumes, ixn::T(volume, "qVol"));
        nota.SetFieldAsString(TNota::caracEspecie, ixn::T(volume, "esp"));
        nota.SetFieldAsString(TNota::caracMarca, ixn::T(volume, "marca"));
        nota.SetFieldDecimal(TPedidoNota::pesoliquido, RoundQuantity(ixn::D(volume, "pesoL")));
        nota.SetFieldDecimal(TPedidoNota::pesobruto, RoundQuantity(ixn::D(volume, "pesoB")));
    }
}

qint64 TImportaXMLNotaEntradaHandle::BuscaFornecedor()
{
    const QString empresa = ixn::CnpjEmpresa();
    const QString emitente = ixn::Digitos(m_xml.CnpjCpf(QStringLiteral("emit")));
    // A note the company issued itself has the recipient as counterpart.
    const QString documento = emitente != empresa ? emitente : ixn::Digitos(m_xml.CnpjCpf(QStringLiteral("dest")));
    if (documento.isEmpty()) {
        Mensagem(QStringLiteral("Fornecedor não possuir CNPJ, Localize ou Cadastre."));
        // -1 means the file had no document, 0 means the user refused to register a supplier, and
        // a positive value is the supplier's key.
        return -1;
    }
    const qint64 chave = TImportaXMLNotaEntradaDao::GetCliForPorCPF(documento);
    if (chave > 0) {
        TCliForGeneric fornecedor;
        // Only a supplier that loads and has no price table, fk_tabPreco 0, is offered one. The
        // edit commits in its own transaction before the note is saved.
        if (fornecedor.LoadByPk(chave) && !fornecedor.IsEmpty() &&
            fornecedor.GetFieldAsInteger(TCliForGeneric::fk_tabPreco) == 0 &&
            Pergunta(QStringLiteral("O Fornecedor não possui Tabela de Preço definida, deseja cadastra-la "
                                    "automaticamente ?")) == IDYES) {
            TKxTransacao transacao;
            fornecedor.Edit();
            fornecedor.SetFieldAsInteger(TCliForGeneric::fk_tabPreco,
                                         CriaTabelaPreco(fornecedor.GetFieldAsString(TCliForGeneric::nome)));
            fornecedor.Post();
            fornecedor.ApplyUpdates(0);
            transacao.Commit();
        }
        return chave;
    }
    if (Pergunta(QStringLiteral("O Fornecedor não existe no sistema, deseja cadastra-lo automaticamente ?")) != IDYES)
        return 0;
    // The counterpart's own group: the issuer, or the recipient of a note the company issued.
    const TNoXml* grupo = m_xml.InfNFe().Filho(emitente != empresa ? QStringLiteral("emit") : QStringLiteral("dest"));
    // The group's address is enderEmit when it exists and enderDest otherwise.
    const TNoXml* endereco = grupo ? (grupo->Filho(QStringLiteral("enderEmit")) ? grupo->Filho(QStringLiteral("enderEmit"))
                                                                               : grupo->Filho(QStringLiteral("enderDest")))
                                   : nullptr;
    TKxTransacao transacao;
    TCliForGeneric fornecedor;
    fornecedor.LoadByPk(-1);
    fornecedor.Append();
    const QString nome = ixn::T(grupo, "xNome").toUpper();
    fornecedor.SetFieldAsString(TCliForGeneric::nome, nome);
    fornecedor.SetFieldAsString(TCliForGeneric::nomeresumido, nome.left(40));
    // An 11-digit document is taken as an individual's CPF. Any other length is registered as a
    // company.
    fornecedor.SetFieldAsString(TCliForGeneric::tipoPessoa, documento.size() == 11 ? QStringLiteral("F")
                                                                                   : QStringLiteral("J"));
    fornecedor.SetFieldAsString(TCliForGeneric::CPF, documento);
    fornecedor.SetFieldAsString(TCliForGeneric::RG, ixn::T(grupo, "IE"));
    fornecedor.SetFieldAsBoolean(TCliForGeneric::fornecedor, true);
    fornecedor.SetFieldAsBoolean(TCliForGeneric::cliente, true);
    fornecedor.SetFieldAsString(TCliForGeneric::situacao, QStringLiteral("A"));
    fornecedor.SetFieldAsString(TCliForGeneric::desdobramentoSubsTrib, QStringLiteral("1"));
    fornecedor.SetFieldAsDateTime(TCliForGeneric::datacadastro, GetDefaultConnection()->DATETIME());
    fornecedor.SetFieldAsInteger(TCliForGeneric::fk_tabPreco, CriaTabelaPreco(nome));
    fornecedor.Post();
    TCliForEndereco* enderecos = fornecedor.GetEnderecos();
    enderecos->Append();
    // The single address is flagged as default and as commercial, delivery, billing and
    // collection, so it stands for every role.
    for (int coluna : {int(TCliForEndereco::EndDefault), int(TCliForEndereco::Comercial), int(TCliForEndereco::Entrega),
                       int(TCliForEndereco::Faturamento), int(TCliForEndereco::Cobranca)})
        enderecos->SetFieldAsBoolean(coluna, true);
    enderecos->SetFieldAsString(TCliForEndereco::ie, ixn::T(grupo, "IE"));
    enderecos->SetFieldAsString(TCliForEndereco::cnpj_cpf, documento);
    enderecos->SetFieldAsString(TCliForEndereco::Endereco, ixn::T(endereco, "xLgr"));
    enderecos->SetFieldAsString(TCliForEndereco::Numero, ixn::T(endereco, "nro"));
    enderecos->SetFieldAsString(TCliForEndereco::Complemento, ixn::T(endereco, "xCpl"));
    enderecos->SetFieldAsString(TCliForEndereco::Bairro, ixn::T(endereco, "xBairro"));
    enderecos->SetFieldAsString(TCliForEndereco::CEP, ixn::T(endereco, "CEP"));
    enderecos->SetFieldAsString(TCliForEndereco::fk_uf, ixn::T(endereco, "UF"));
    const QVector<kxsql::TRow> municipio = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT FIRST 1 PK_MUNICIPIO FROM ALLMUNICIPIO WHERE CODIBGE = :C"),
        {{QStringLiteral("C"), ixn::T(endereco, "cMun")}});
    // A city whose IBGE code is not found falls back to municipality key 1.
    enderecos->SetFieldAsInteger(TCliForEndereco::fk_municipio, municipio.isEmpty() ? 1 : int(kxsql::Key(municipio[0][0])));
    enderecos->Post();
    TCliForContato* contatos = fornecedor.GetContatos();
    contatos->Append();
    contatos->SetFieldAsBoolean(TCliForContato::padrao, true);
    contatos->SetFieldAsString(TCliForContato::nome, QStringLiteral("PADRÃO"));
    contatos->SetFieldAsString(TCliForContato::fone, ixn::T(endereco, "fone"));
    contatos->Post();
    fornecedor.ApplyUpdates(0);
    transacao.Commit();
    Mensagem(QStringLiteral("Fornecedor Cadastrado, não se esqueça de complementar o cadastro."));
    // The key is read after ApplyUpdates, when the new record holds it.
    return fornecedor.GetFieldAsLargeInt(TCliForGeneric::pk_clifor);
}

// The callers open the transaction that this table's ApplyUpdates runs in.
int TImportaXMLNotaEntradaHandle::CriaTabelaPreco(const QString& nome)
{
    TTabelaPreco tabela;
    tabela.LoadByPk(-1);
    tabela.Append();
    // The prefix takes 11 characters of the 60, so at most 49 of the name are kept.
    tabela.SetFieldAsString(TTabelaPreco::descricao, (QStringLiteral("Tab. Preço ") + nome).left(60));
    tabela.SetFieldAsString(TTabelaPreco::fk_allIndice, QStringLiteral("R$"));
    for (int coluna : {int(TTabelaPreco::icmsIncluso), int(TTabelaPreco::calculado),
                       int(TTabelaPreco::IncluirJurosCondPagto), int(TTabelaPreco::incluirCustoInstalacao)})
        tabela.SetFieldAsBoolean(coluna, false);
    tabela.SetFieldAsBoolean(TTabelaPreco::Ativo, true);
    tabela.Post();
    tabela.ApplyUpdates(0);
    return tabela.GetFieldAsInteger(TTabelaPreco::pk_tabPreco);
}

qint64 TImportaXMLNotaEntradaHandle::BuscaTransportadora()
{
    const TNoXml* transporta = m_xml.InfNFe().Filho(QStringLiteral("transp/transporta"));
    // A CNPJ is used when present, and the CPF only when the CNPJ is empty.
    const QString documento =
        transporta ? ixn::Digitos(transporta->Valor(QStringLiteral("CNPJ")).isEmpty()
                                      ? transporta->Valor(QStringLiteral("CPF"))
                                      : transporta->Valor(QStringLiteral("CNPJ")))
                   : QString();
    if (documento.isEmpty()) {
        Mensagem(QStringLiteral("Transportadora não informada na NF-e"));
        // A carrier that is not named is not an error. The note simply gets none.
        return 0;
    }
    const qint64 chave = TImportaXMLNotaEntradaDao::GetCliForPorCPF(documento);
    if (chave > 0)
        return chave;
    if (Pergunta(QStringLiteral("A Transportadora da NF-e não existe no Sistema, Deseja cadastra-la automaticamente ?")) !=
        IDYES)
        return 0;
    // The UF is upper-cased once and used both to find the city and to fill the address.
    const QString uf = ixn::T(transporta, "UF").trimmed().toUpper();
    TKxTransacao transacao;
    TCliForGeneric parte;
    parte.LoadByPk(-1);
    parte.Append();
    const QString nome = ixn::T(transporta, "xNome");
    parte.SetFieldAsBoolean(TCliForGeneric::transportadora, true);
    parte.SetFieldAsDateTime(TCliForGeneric::datacadastro, GetDefaultConnection()->DATETIME());
    parte.SetFieldAsString(TCliForGeneric::situacao, QStringLiteral("A"));
    parte.SetFieldAsString(TCliForGeneric::CPF, documento);
    parte.SetFieldAsString(TCliForGeneric::nome, nome);
    parte.SetFieldAsString(TCliForGeneric::nomeresumido, nome.left(40));
    parte.SetFieldAsString(TCliForGeneric::RG, ixn::T(transporta, "IE"));
    // A carrier is always registered as a company, even when the file names it by CPF.
    parte.SetFieldAsString(TCliForGeneric::tipoPessoa, QStringLiteral("J"));
    parte.SetFieldAsString(TCliForGeneric::desdobramentoSubsTrib, QStringLiteral("1"));
    parte.SetFieldAsBoolean(TCliForGeneric::OptanteSimples, false);
    parte.Post();
    TCliForEndereco* enderecos = parte.GetEnderecos();
    enderecos->Append();
    enderecos->SetFieldAsBoolean(TCliForEndereco::EndDefault, true);
    enderecos->SetFieldAsString(TCliForEndereco::Endereco, ixn::T(transporta, "xEnder"));
    const QVector<kxsql::TRow> municipio = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PK_MUNICIPIO FROM ALLMUNICIPIO WHERE UPPER(MUNICIPIO) = :M AND FK_UF = :U"),
        {{QStringLiteral("M"), ixn::T(transporta, "xMun").trimmed().toUpper()}, {QStringLiteral("U"), uf}});
    // A city not in the register is left for the user to fill.
    if (!municipio.isEmpty())
        enderecos->SetFieldAsInteger(TCliForEndereco::fk_municipio, int(kxsql::Key(municipio[0][0])));
    enderecos->SetFieldAsString(TCliForEndereco::fk_uf, uf);
    enderecos->SetFieldAsInteger(TCliForEndereco::fk_pais, 1058);
    enderecos->SetFieldAsString(TCliForEndereco::ie, ixn::T(transporta, "IE"));
    enderecos->Post();
    parte.ApplyUpdates(0);
    transacao.Commit();
    Mensagem(QStringLiteral("Transportadora cadastrada, Não esqueça de revisar o cadastro pois na NF-e só constam "
                            "informações basicas."));
    return parte.GetFieldAsLargeInt(TCliForGeneric::pk_clifor);
}

void TImportaXMLNotaEntradaHandle::CarregaProdutos()
{
    TKxDataSet& i = *m_itens;
    // The grid is rebuilt from the start on every call, so any adjustment made by the user before
    // a reload is lost.
    i.EmptyDataSet();
    const qint64 fornecedor = m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    QSet<QString> codigos;
    // Codes are compared upper-cased, so "ab1" and "AB1" count as a repetition. When the flag is
    // set, GravaFornecedorProduto links nothing.
    m_codigosRepetidos = false;
    // Description matching is on only when the company preference is exactly "1".
    const bool porDescricao = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsString(
                                  TPrefComercial::PesqDescricaoImportXML).trimmed() == QLatin1String("1");
    for (const TNoXml* det : m_xml.Itens()) {
        const TNoXml* prod = det->Filho(QStringLiteral("prod"));
        const QString codigo = ixn::T(prod, "cProd").trimmed();
        if (codigos.contains(codigo.toUpper()))
            m_codigosRepetidos = true;
        codigos.insert(codigo.toUpper());
        i.Append();
        // nItem comes from the det attribute rather than the position in the file, and
        // CarregaItens relies on that number to find the row again.
        ixn::F(i, "nItem")->SetAsInteger(int(TNFeXml::Inteiro(det->Atributos.value(QStringLiteral("nItem")))));
        ixn::F(i, "CodProd")->SetAsString(codigo);
        ixn::F(i, "Descricao")->SetAsString(ixn::T(prod, "xProd").left(120));
        ixn::F(i, "UN")->SetAsString(ixn::T(prod, "uCom").toUpper().left(6));
        ixn::F(i, "Qtde")->SetAsBCD(ixn::D(prod, "qCom").Rescaled(4));
        ixn::F(i, "Fk_OperFisica")->SetAsInteger(Complemento.fk_operFisica);
        if (fornecedor > 0) {
            // When several relations carry the code, the oldest one supplies the product,
            // conversion unit and product data.
            const QVector<kxsql::TRow> relacao = kxsql::Select(
                GetDefaultConnection(),
                QStringLiteral("SELECT FIRST 1 R.FK_PRODUTO, R.FK_UNIDMED, P.FK_UNIDADEVENDA, P.CAMADA, P.FATORCONVBENEF, "
                               "P.FK_BANHO FROM FATFORNECEDORPRODUTO R JOIN FATPRODUTO P ON P.PK_PRODUTO = R.FK_PRODUTO "
                               "WHERE R.FK_CLIFOR = :F AND UPPER(R.CODPRODFORNECEDOR) = :C "
                               "ORDER BY R.PK_FORNECEDORPRODUTO"),
                {{QStringLiteral("F"), fornecedor}, {QStringLiteral("C"), codigo.toUpper()}});
            if (!relacao.isEmpty()) {
                const QString produto = kxsql::Text(relacao[0][0]).trimmed();
                ixn::F(i, "Fk_Produto")->SetAsString(produto);
                ixn::F(i, "UNConv")->SetAsString(kxsql::Text(relacao[0][1]).trimmed());
                ixn::F(i, "PrecoVenda")->SetAsBCD(PrecoFornecedor(fornecedor, produto));
                ixn::F(i, "UNSaida")->SetAsString(kxsql::Text(relacao[0][2]).trimmed());
                ixn::F(i, "Camada")->SetAsString(kxsql::Text(relacao[0][3]).trimmed());
                // A factor that is NULL in the product is stored as 0. CarregaItens ignores 0 and
                // keeps the product's value.
                ixn::F(i, "Fator")->SetAsFloat(relacao[0][4].isNull() ? 0.0 : relacao[0][4].value<TKxDecimal>().ToDouble());
                ixn::F(i, "Fk_Banho")->SetAsString(kxsql::Text(relacao[0][5]).trimmed());
            }
        }
        // This runs after the supplier relation, so a product found by description replaces the
        // one the relation gave.
        if (porDescricao) {
            const QString produto = TImportaXMLNotaEntradaDao::ProdutoPorDescricao(ixn::T(prod, "xProd"));
            if (!produto.isEmpty())
                ixn::F(i, "Fk_Produto")->SetAsString(produto);
        }
        i.Post();
    }
    if (m_codigosRepetidos)
        Mensagem(MsgCodigosRepetidos);
    // The cursor returns to the first row for the screen.
    i.First();
}

void TImportaXMLNotaEntradaHandle::LocalizaProdutosPorCodigo()
{
    TKxDataSet& i = *m_itens;
    // Each row is tested, and a supplier code that is itself a product key takes over that row's
    // product. The match is exact on the trimmed code.
    for (i.First(); !i.Eof(); i.Next()) {
        const QString codigo = ixn::F(i, "CodProd")->AsString().trimmed();
        if (!TImportaXMLNotaEntradaDao::ProdutoExiste(codigo))
            continue;
        i.Edit();
        ixn::F(i, "Fk_Produto")->SetAsString(codigo);
        i.Post();
    }
    i.First();
}

void TImportaXMLNotaEntradaHandle::CarregaItens()
{
    TKxDataSet& linhas = *m_itens;
    TItemNotaEntrada* itens = m_nota->GetItems();
    itens->CalculoOnLine = false;
    TBusinessSemValidacao semValidacao(itens);
    // The CFOP comes from the formula, never from the supplier's file: its
    // own state's, another state's or the foreign one by the supplier's state.
    QString cfop;
    // Without a formula in Complemento no CFOP is set, and items keep the default they receive on
    // Append.
    if (!Complemento.fk_macro.isEmpty()) {
        const QVector<kxsql::TRow> formula = kxsql::Select(
            GetDefaultConnection(),
            QStringLiteral("SELECT FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT FROM FATMACRO WHERE PK_MACRO = :M"),
            {{QStringLiteral("M"), Complemento.fk_macro}});
        // The note's commercial address is tried first, then any commercial address, then the rest
        // by key.
        const QVector<kxsql::TRow> estado = kxsql::Select(
            GetDefaultConnection(),
            QStringLiteral("SELECT FIRST 1 FK_UF FROM ALLENDCLIFOR WHERE FK_CLIFOR = :F "
                           "ORDER BY CASE WHEN PK_ENDCLIFOR = :E THEN 0 WHEN COMERCIAL = '1' THEN 1 ELSE 2 END, "
                           "PK_ENDCLIFOR"),
            {{QStringLiteral("F"), m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor)},
             {QStringLiteral("E"), m_nota->GetFieldAsLargeInt(TPedidoNota::fk_endComercial)}});
        const QString uf = estado.isEmpty() ? QString() : kxsql::Text(estado[0][0]).trimmed().toUpper();
        const QString ufEmpresa =
            RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::fk_uf).trimmed().toUpper();
        // State "EX" takes FK_CFOPEXT and another state takes FK_CFOPFORA. The company's own state
        // or an unknown state takes FK_CFOPEST, so a supplier in "SP" with the company in "MG"
        // gets column 1.
        if (!formula.isEmpty())
            cfop = kxsql::Text(formula[0][uf == QLatin1String("EX") ? 2 : (!uf.isEmpty() && uf != ufEmpresa) ? 1 : 0])
                       .trimmed();
    }
    // The configuration is read once here, before the loop over the items.
    const bool centralizado = PedidoCompraCentralizado();
    for (const TNoXml* det : m_xml.Itens()) {
        const TNoXml* prod = det->Filho(QStringLiteral("prod"));
        const int numero = int(TNFeXml::Inteiro(det->Atributos.value(QStringLiteral("nItem"))));
        // Items of one supplier code share it: they are told apart by number.
        if (!linhas.Locate(QStringLiteral("nItem"), numero))
            continue;
        const QString produto = ixn::F(linhas, "Fk_Produto")->AsString().trimmed();
        // A row left without a product stops the whole load, and the message names the item number
        // and the supplier's code.
        if (produto.isEmpty())
            throw EKxError(QStringLiteral("-O item %1 (%2) não tem produto do sistema.")
                               .arg(numero)
                               .arg(ixn::F(linhas, "CodProd")->AsString()));
        // The row's sale unit, layer, factor and bath go to the product; what
        // the row leaves empty stays as the product has it.
        {
            const auto texto = [&linhas](const char* campo) {
                const QString valor = ixn::F(linhas, campo)->AsString().trimmed();
                return valor.isEmpty() ? QVariant() : QVariant(valor);
            };
            const double fator = ixn::F(linhas, "Fator")->AsFloat();
            // This update commits in its own transaction for each item. Products already updated
            // stay updated even if a later item throws.
            kxsql::TTransacaoPropria transacao(GetDefaultConnection());
            kxsql::Exec(GetDefaultConnection(),
                        QStringLiteral("UPDATE FATPRODUTO SET FK_UNIDADEVENDA = COALESCE(:U, FK_UNIDADEVENDA), "
                                       "CAMADA = COALESCE(:C, CAMADA), FATORCONVBENEF = COALESCE(:F, FATORCONVBENEF), "
                                       "FK_BANHO = COALESCE(:B, FK_BANHO) WHERE PK_PRODUTO = :P"),
                        {{QStringLiteral("U"), texto("UNSaida")},
                         {QStringLiteral("C"), texto("Camada")},
                         {QStringLiteral("F"), fator > 0 ? QVariant::fromValue(TKxDecimal::FromDouble(fator, 4)) : QVariant()},
                         {QStringLiteral("B"), texto("Fk_Banho")},
                         {QStringLiteral("P"), produto}});
            transacao.Commit();
        }
        const TKxDecimal quantidade = RoundQuantity(ixn::D(prod, "qCom"));
        itens->Append();
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, produto);
        itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, m_nota->GetFieldAsInteger(TPedidoNota::fk_operNota));
        // The supplier's unit is created when missing, even when the conversion unit below is the
        // one the item uses.
        CriaUnidade(ixn::T(prod, "uCom"));
        const QString conversao = ixn::F(linhas, "UNConv")->AsString().trimmed();
        itens->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica,
                                conversao.isEmpty() ? ixn::T(prod, "uCom").trimmed().toUpper() : conversao);
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade);
        itens->SetFieldAsString(TItemPedidoNota::descricao, ixn::T(prod, "xProd"));
        itens->SetFieldAsString(TItemPedidoNota::descricaoRed, ixn::T(prod, "xProd").left(100));
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, ixn::D(prod, "vUnCom"));
        // The supplier's discount of the line, as a unit discount.
        const TKxDecimal desconto = ixn::D(prod, "vDesc");
        if (desconto > TKxDecimal() && quantidade > TKxDecimal())
            itens->SetDescontoUnitario(desconto.Dividido(quantidade, 6));
        if (ixn::F(linhas, "Fk_OperFisica")->AsInteger() > 0)
            itens->SetFieldAsInteger(TItemPedidoNota::Fk_OperFisica, ixn::F(linhas, "Fk_OperFisica")->AsInteger());
        if (!Complemento.fk_macro.isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::fk_macro, Complemento.fk_macro);
        itens->SetFieldAsString(TItemPedidoNota::consumo, QStringLiteral("0"));
        if (!cfop.isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::fk_cfop, cfop);
        itens->SetFieldDecimal(TItemPedidoNota::VlrFrete, ixn::D(prod, "vFrete"));
        itens->SetFieldDecimal(TItemPedidoNota::VlrSeguro, ixn::D(prod, "vSeg"));
        itens->SetFieldDecimal(TItemPedidoNota::VlrOutrasDesp, ixn::D(prod, "vOutro"));

        // Import declaration; an item without one leaves the fields empty.
        if (const TNoXml* di = prod ? prod->Filho(QStringLiteral("DI")) : nullptr) {
            itens->SetFieldAsString(TItemNotaEntrada::NUMDI, ixn::T(di, "nDI").left(15));
            itens->SetFieldAsDateTime(TItemNotaEntrada::DATADI, QDateTime(TNFeXml::Data(ixn::T(di, "dDI")), QTime()));
            itens->SetFieldAsString(TItemNotaEntrada::LOCALDESEMB, ixn::T(di, "xLocDesemb").left(60));
            itens->SetFieldAsString(TItemNotaEntrada::UFDESEMB, ixn::T(di, "UFDesemb"));
            itens->SetFieldAsDateTime(TItemNotaEntrada::DATADESEMB,
                                      QDateTime(TNFeXml::Data(ixn::T(di, "dDesemb")), QTime()));
            itens->SetFieldAsString(TItemNotaEntrada::CODEXPORTADOR, ixn::T(di, "cExportador").left(60));
            itens->SetFieldAsInteger(TItemNotaEntrada::ViaTransporte, TNFeXml::Inteiro(ixn::T(di, "tpViaTransp")));
            itens->SetFieldAsString(TItemNotaEntrada::CnpjAdquirente,
                                    ixn::T(di, "CNPJ").isEmpty() ? ixn::T(di, "CPF") : ixn::T(di, "CNPJ"));
            itens->SetFieldAsString(TItemNotaEntrada::UfAdquirente, ixn::T(di, "UFTerceiro"));
            itens->SetFieldDecimal(TItemNotaEntrada::VlrAdicionalMarinha, ixn::D(di, "vAFRMM"));
            itens->SetFieldAsInteger(TItemNotaEntrada::FormaImport, TNFeXml::Inteiro(ixn::T(di, "tpIntermedio")));
        }

        // Rates and situations as the supplier stated them.
        const TNoXml* imposto = det->Filho(QStringLiteral("imposto"));
        const TNoXml* icms = ixn::Unico(imposto ? imposto->Filho(QStringLiteral("ICMS")) : nullptr);
        const TNoXml* ipi = imposto ? imposto->Filho(QStringLiteral("IPI/IPITrib")) : nullptr;
        const TNoXml* ii = imposto ? imposto->Filho(QStringLiteral("II")) : nullptr;
        const TNoXml* pis = ixn::Unico(imposto ? imposto->Filho(QStringLiteral("PIS")) : nullptr);
        const TNoXml* cofins = ixn::Unico(imposto ? imposto->Filho(QStringLiteral("COFINS")) : nullptr);
        if (icms) {
            itens->SetFieldDecimal(TItemPedidoNota::aliqICMS, ixn::D(icms, "pICMS"));
            // Under the simplified regime (CSOSN) the origin stands alone.
            itens->SetFieldAsString(TItemPedidoNota::sitTributaria, ixn::T(icms, "orig") + ixn::T(icms, "CST"));
        }
        if (ipi) {
            itens->SetFieldDecimal(TItemPedidoNota::aliqIPI, ixn::D(ipi, "pIPI"));
            itens->SetFieldAsString(TItemPedidoNota::Fk_CstIPI, ixn::T(ipi, "CST"));
        }
        if (pis) {
            itens->SetFieldDecimal(TItemPedidoNota::aliqPIS, ixn::D(pis, "pPIS"));
            itens->SetFieldAsString(TItemPedidoNota::Fk_CstPis, ixn::T(pis, "CST"));
        }
        if (cofins) {
            itens->SetFieldDecimal(TItemPedidoNota::aliqCOFINS, ixn::D(cofins, "pCOFINS"));
            itens->SetFieldAsString(TItemPedidoNota::Fk_CstCofins, ixn::T(cofins, "CST"));
        }
        itens->SetFieldDecimal(TItemPedidoNota::totalBruto, ixn::D(prod, "vProd"));
        // The liquid total and the accounting value both equal vProd minus vDesc, for example
        // 100.00 - 10.00 = 90.00.
        itens->SetFieldDecimal(TItemPedidoNota::totalLiquido, ixn::D(prod, "vProd") - ixn::D(prod, "vDesc"));
        itens->SetFieldDecimal(TItemPedidoNota::valorContabil, ixn::D(prod, "vProd") - ixn::D(prod, "vDesc"));
        // The item's tax row key is read before Post, because after Post it is needed to find that
        // row in GetImposto.
        const qint64 chaveImposto = itens->GetFieldAsLargeInt(TItemPedidoNota::fk_pedidoNotaImposto);
        // Centralised purchasing: the item follows the order of its xPed,
        // and a price apart from the order's is the user's call.
        if (centralizado && !ItemDoPedido(ixn::T(prod, "xPed"), produto, quantidade, ixn::D(ipi, "vIPI"))) {
            m_pedidoDoItem.remove(itens->PKValue().toLongLong());
            itens->Cancel();
            continue;
        }
        itens->Post();

        TPedidoNotaImposto* valores = itens->GetImposto();
        // The tax values are written only when the item's tax row is open and found. Otherwise the
        // item keeps whatever values it was calculated with.
        if (valores && valores->Active() && valores->LocatePK(chaveImposto)) {
            valores->Edit();
            valores->SetFieldDecimal(TPedidoNotaImposto::baseICMS, ixn::D(icms, "vBC"));
            valores->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, ixn::D(icms, "vICMS"));
            valores->SetFieldDecimal(TPedidoNotaImposto::baseSubst, ixn::D(icms, "vBCST"));
            valores->SetFieldDecimal(TPedidoNotaImposto::vlrSubst, ixn::D(icms, "vICMSST"));
            valores->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, ixn::D(ipi, "vIPI"));
            valores->SetFieldDecimal(TPedidoNotaImposto::baseIPI, ixn::D(ipi, "vBC"));
            valores->SetFieldDecimal(TPedidoNotaImposto::vlrII, ixn::D(ii, "vII"));
            valores->SetFieldDecimal(TPedidoNotaImposto::BaseII, ixn::D(ii, "vBC"));
            valores->SetFieldDecimal(TPedidoNotaImposto::VlrDespAdu, ixn::D(ii, "vDespAdu"));
            valores->SetFieldDecimal(TPedidoNotaImposto::VlrIof, ixn::D(ii, "vIOF"));
            valores->SetFieldDecimal(TPedidoNotaImposto::basePIS, ixn::D(pis, "vBC"));
            valores->SetFieldDecimal(TPedidoNotaImposto::vlrPIS, ixn::D(pis, "vPIS"));
            valores->SetFieldDecimal(TPedidoNotaImposto::baseCOFINS, ixn::D(cofins, "vBC"));
            valores->SetFieldDecimal(TPedidoNotaImposto::vlrCOFINS, ixn::D(cofins, "vCOFINS"));
            valores->Post();
        }
    }
}

void TImportaXMLNotaEntradaHandle::CarregaTitulos()
{
    TPedidoNotaCondPagto* parcelas = m_nota->GetCondPagtoCustom();
    const TNoXml* cobr = m_xml.InfNFe().Filho(QStringLiteral("cobr"));
    QList<std::pair<QDate, TKxDecimal>> duplicatas;
    TKxDecimal total;
    if (cobr)
        for (const TNoXml* dup : cobr->Todos(QStringLiteral("dup"))) {
            const TKxDecimal valor = ixn::D(dup, "vDup");
            if (valor <= TKxDecimal())
                continue;
            duplicatas.append({TNFeXml::Data(ixn::T(dup, "dVenc")), valor});
            total += valor;
        }
    for (const auto& [vencimento, valor] : duplicatas) {
        parcelas->Append();
        parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(vencimento, QTime()));
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, valor);
        // Each percentage is the instalment's share of the kept total. Instalments of 300.00 and
        // 700.00 give 30.0000 and 70.0000.
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual,
                                  (valor * TKxDecimal::FromInt(100)).Dividido(total, 4));
        parcelas->Post();
    }
    // The totals are always loaded after the instalments, even when the file has no cobr group.
    CarregaTotais();
}

void TImportaXMLNotaEntradaHandle::CarregaTotais()
{
    TNotaEntrada& nota = *m_nota;
    const TNoXml* totais = m_xml.InfNFe().Filho(QStringLiteral("total/ICMSTot"));
    TBusinessSemValidacao semValidacao(&nota);
    TPedidoNotaImposto* imposto = nota.GetImposto();
    // The note's tax totals are written only when its tax row already exists.
    if (imposto && imposto->Active() && !imposto->IsEmpty()) {
        if (!imposto->IsEditing())
            imposto->Edit();
        imposto->SetFieldDecimal(TPedidoNotaImposto::baseICMS, ixn::D(totais, "vBC"));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrICMS, ixn::D(totais, "vICMS"));
        imposto->SetFieldDecimal(TPedidoNotaImposto::baseSubst, ixn::D(totais, "vBCST"));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrSubst, ixn::D(totais, "vST"));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrII, ixn::D(totais, "vII"));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrIPI, ixn::D(totais, "vIPI"));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrPIS, ixn::D(totais, "vPIS"));
        imposto->SetFieldDecimal(TPedidoNotaImposto::vlrCOFINS, ixn::D(totais, "vCOFINS"));
        // The IPI, PIS and COFINS bases all take the ICMS base vBC from the totals group.
        for (int base : {int(TPedidoNotaImposto::baseIPI), int(TPedidoNotaImposto::basePIS),
                         int(TPedidoNotaImposto::baseCOFINS)})
            imposto->SetFieldDecimal(base, ixn::D(totais, "vBC"));
        imposto->Post();
    }
    if (!nota.IsEditing())
        nota.Edit();
    nota.SetFieldDecimal(TPedidoNota::vlrFrete, ixn::D(totais, "vFrete"));
    nota.SetFieldDecimal(TPedidoNota::vlrSeguro, ixn::D(totais, "vSeg"));
    nota.SetFieldDecimal(TPedidoNota::vlrOutrasDesp, ixn::D(totais, "vOutro"));
    nota.SetFieldDecimal(TPedidoNota::totalGeral, ixn::D(totais, "vNF"));
    nota.SetFieldDecimal(TPedidoNota::totalGeralFinanceiro, ixn::D(totais, "vNF"));
    // The product total is the sum of the items' gross totals, so items dropped in CarregaItens
    // are not counted.
    TKxDecimal produtos;
    TItemNotaEntrada* itens = nota.GetItems();
    // The loop leaves the items' cursor past the last record.
    if (itens->Active())
        for (itens->First(); !itens->Eof(); itens->Next())
            produtos += itens->GetFieldAsDecimal(TItemPedidoNota::totalBruto);
    nota.SetFieldDecimal(TPedidoNota::totalProduto, produtos);

    TPedidoNotaMensagem* mensagens = nota.GetMensagens();
    const QString texto = m_xml.Valor(QStringLiteral("infAdic/infCpl"));
    int ordem = 0;
    // The additional information is cut into 190-character messages numbered from 1. A
    // 400-character text gives parts of 190, 190 and 20, and an empty one gives none.
    for (qsizetype inicio = 0; inicio < texto.size(); inicio += 190) {
        mensagens->Append();
        mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("0"));
        mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, texto.mid(inicio, 190));
        mensagens->SetFieldAsInteger(TPedidoNotaMensagem::ordem, ++ordem);
        mensagens->Post();
    }
}

qint64 TImportaXMLNotaEntradaHandle::GravaNota()
{
    TNotaEntrada& nota = *m_nota;
    const int empresa = ixn::Empresa();
    try {
        TKxTransacao transacao;
        // Another import of the same file may have been saved meanwhile.
        const QString anterior = TImportaXMLNotaEntradaDao::NotaComChave(empresa, m_xml.Chave());
        if (!anterior.isEmpty())
            throw EKxError(MsgJaImportada.arg(anterior));
        {
            TBusinessSemValidacao semValidacao(&nota);
            if (!nota.IsEditing())
                nota.Edit();
            nota.SetFieldAsString(TNota::TextoRetorno, QStringLiteral("KOVA ERP: NF-e Importada Através de XML."));
            nota.SetFieldAsString(TNota::XMLNFe, QString::fromUtf8(m_xml.Conteudo()));
            const TPedidoNotaCondPagto* parcelas = nota.GetCondPagtoCustom();
            // A note without instalments gets a financial total of zero.
            if (!parcelas || const_cast<TPedidoNotaCondPagto*>(parcelas)->RecordCount() == 0)
                nota.SetFieldDecimal(TPedidoNota::totalGeralFinanceiro, TKxDecimal());
            nota.Post();
            nota.ApplyUpdates(0);
        }
        // The check above reads what others committed; the key's row is what
        // two imports saving at once cannot both write.
        TImportaXMLNotaEntradaDao::RegistraChave(empresa, m_xml.Chave(), nota.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
        transacao.Commit();
    } catch (const EKxDatabaseError& erro) {
        // Only a unique violation on the key table's primary key becomes "already imported". Every
        // other database error is rethrown unchanged.
        if (!erro.IsUniqueViolation() ||
            !erro.ServerMessage().contains(QLatin1String("PK_NOTAENTRADACHAVENFE"), Qt::CaseInsensitive))
            throw;
        // The key is read again to name the note that won the race.
        const QString outra = TImportaXMLNotaEntradaDao::NotaDaChaveRegistrada(empresa, m_xml.Chave());
        throw EKxError(MsgJaImportada.arg(outra));
    }
    // The saved note's key is returned.
    return nota.GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
}

void TImportaXMLNotaEntradaHandle::CarregaComplemento(int chave)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FK_CONDPAGTO, FK_OPERNOTAFINALIDADE, FK_MACRO, FK_OPERFISICA "
                       "FROM PEDIDONOTACOMPLEMENTO WHERE PK_PEDIDONOTACOMPLEMENTO = :C"),
        {{QStringLiteral("C"), chave}});
    // An unknown complement throws before any field of Complemento changes.
    if (linhas.isEmpty())
        throw EKxError(QStringLiteral("-Complemento de nota %1 não encontrado.").arg(chave));
    Complemento.fk_condPagto = int(kxsql::Key(linhas[0][0]));
    Complemento.fk_operNota = int(kxsql::Key(linhas[0][1]));
    Complemento.fk_macro = kxsql::Text(linhas[0][2]).trimmed();
    Complemento.fk_operFisica = int(kxsql::Key(linhas[0][3]));
}

void TImportaXMLNotaEntradaHandle::ProcessaRecebimentos()
{
    TCheckAcess* acesso = CheckAcess();
    // Without an access checker, or with one switched off, every activity is allowed.
    const auto pode = [acesso](const char* atividade) {
        return !acesso || !acesso->Ativo() || acesso->TemAcesso(QString::fromLatin1(atividade));
    };
    if (pode("actProcessarRecebimentoFisico") &&
        Pergunta(QStringLiteral("Deseja processar o Recebimento Fisico?")) == IDYES) {
        // When purchasing is centralised, items are tied to their orders before the physical
        // receipt runs.
        if (PedidoCompraCentralizado())
            VinculaPedidos();
        TNotaEntradaFacade::ProcessaRecebimentoFisico(m_nota.get());
    }
    // The fiscal receipt is offered whether or not the physical receipt was processed.
    if (pode("actProcessarRecebimentoFiscal") && Pergunta(QStringLiteral("Deseja processar o Recebimento Fiscal?")) == IDYES)
        TNotaEntradaFacade::ProcessaRecebimentoFiscal(m_nota.get());
}

void TImportaXMLNotaEntradaHandle::GeraOSBeneficiamento()
{
    // The note must have been saved with a positive key before a service order can be generated.
    if (!m_nota || !m_nota->Active() || m_nota->PKValue().toLongLong() <= 0)
        throw EKxError(QStringLiteral("-A nota ainda não foi gravada."));
    TOsBeneficiamentoServico::GeraOS(m_nota.get());
}

void TImportaXMLNotaEntradaHandle::CriaUnidade(const QString& unidade)
{
    const QString chave = unidade.trimmed();
    // The existence check is exact on the trimmed text with no case folding. A blank unit creates
    // nothing.
    if (chave.isEmpty() ||
        !kxsql::Select(GetDefaultConnection(),
                       QStringLiteral("SELECT 1 FROM FATUNIDADEFISICA WHERE PK_UNIDADEFISICA = :U"),
                       {{QStringLiteral("U"), chave}})
             .isEmpty())
        return;
    // The new unit commits in its own transaction, so it stays created even if the import fails
    // later.
    kxsql::TTransacaoPropria transacao(GetDefaultConnection());
    TUnidadeFisica nova;
    nova.LoadNew();
    nova.Append();
    nova.SetFieldAsString(TUnidadeFisica::pk_unidadeFisica, chave);
    nova.SetFieldAsString(TUnidadeFisica::descricao, chave);
    nova.SetFieldAsInteger(TUnidadeFisica::fator, 1);
    nova.Post();
    nova.ApplyUpdates(0);
    transacao.Commit();
}

int TImportaXMLNotaEntradaHandle::BuscaClassificacaoFiscal(const QString& ncm)
{
    const QString codigo = ncm.trimmed();
    // The NCM is matched exactly and the lowest key wins. A blank NCM is looked up, and created,
    // the same way as any other.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PK_CLASFISCAL FROM FATCLASFISCAL WHERE CLASSIFICACAO = :N ORDER BY PK_CLASFISCAL"),
        {{QStringLiteral("N"), codigo}});
    if (!linhas.isEmpty())
        return int(kxsql::Key(linhas[0][0]));
    TClassifFiscal classificacao;
    classificacao.LoadByPk(-1);
    classificacao.Append();
    classificacao.SetFieldAsString(TClassifFiscal::classificacao, codigo);
    classificacao.SetFieldAsString(TClassifFiscal::descricao, codigo);
    classificacao.SetFieldAsInteger(TClassifFiscal::desmembramento, 1);
    // The short code is the classification's own key.
    const int chave = classificacao.GetFieldAsInteger(TClassifFiscal::pk_clasfiscal);
    classificacao.SetFieldAsString(TClassifFiscal::CodigoReduzido, QString::number(chave));
    classificacao.Post();
    classificacao.ApplyUpdates(0);
    return chave;
}

int TImportaXMLNotaEntradaHandle::BuscaGrupoProduto(const QString& descricao)
{
    const QString texto = descricao.trimmed();
    if (texto.isEmpty())
        return 0;
    // A one-word description matches every group.
    const qsizetype branco = texto.indexOf(QLatin1Char(' '));
    // The first word is matched anywhere in a group's description, so "PARAFUSO SEXTAVADO" looks
    // for groups containing "PARAFUSO".
    const QString palavra = branco < 0 ? QString() : texto.left(branco);
    QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PK_GRUPOPROD FROM FATGRUPOPROD WHERE DESCRICAO CONTAINING :P "
                       "ORDER BY PK_GRUPOPROD"),
        {{QStringLiteral("P"), palavra}});
    // When no group matches, the group with the lowest key is used, and 0 is returned only when
    // there are no groups at all.
    if (linhas.isEmpty())
        linhas = kxsql::Select(GetDefaultConnection(),
                               QStringLiteral("SELECT FIRST 1 PK_GRUPOPROD FROM FATGRUPOPROD ORDER BY PK_GRUPOPROD"));
    return linhas.isEmpty() ? 0 : int(kxsql::Key(linhas[0][0]));
}

void TImportaXMLNotaEntradaHandle::GravaProdutoEquivalente(const QString& produto, const QString& equivalente)
{
    const QString outro = equivalente.trimmed();
    if (outro.isEmpty() || produto.trimmed().isEmpty())
        return;
    const QVariantMap valores = {{QStringLiteral("P"), produto.trimmed()}, {QStringLiteral("E"), outro.toUpper()}};
    // An existing link is detected without regard to case, which keeps a second link from being
    // written.
    if (!kxsql::Select(GetDefaultConnection(),
                       QStringLiteral("SELECT 1 FROM PRODUTOLINKEQUIVALENTE WHERE FK_PRODUTO = :P "
                                      "AND UPPER(FK_PRODUTOEQUIVALENTE) = :E"),
                       valores)
             .isEmpty())
        return;
    // The link names a product of the register, as it is spelt there.
    const QVector<kxsql::TRow> existente = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 PK_PRODUTO FROM FATPRODUTO WHERE UPPER(PK_PRODUTO) = :E ORDER BY PK_PRODUTO"),
        {{QStringLiteral("E"), outro.toUpper()}});
    // An equivalent that is not registered throws, and the caller's transaction is left without
    // being committed.
    if (existente.isEmpty())
        throw EKxError(QStringLiteral("-O produto equivalente %1 não está cadastrado.").arg(outro));
    // The link runs in the caller's transaction.
    kxsql::Exec(GetDefaultConnection(),
                QStringLiteral("INSERT INTO PRODUTOLINKEQUIVALENTE (PK_PRODUTOLINKEQUIVALENTE, FK_PRODUTO, "
                               "FK_PRODUTOEQUIVALENTE) VALUES (NEXT VALUE FOR PRODUTOLINKEQUIVALENTE, :P, :E)"),
                {{QStringLiteral("P"), produto.trimmed()}, {QStringLiteral("E"), kxsql::Text(existente[0][0]).trimmed()}});
}

void TImportaXMLNotaEntradaHandle::CadastraProduto(const QString& codigo, const QString& equivalente)
{
    const QString chave = codigo.trimmed();
    // An existing product is never changed, and a blank code creates nothing.
    if (chave.isEmpty() || TImportaXMLNotaEntradaDao::ProdutoExiste(chave))
        return;
    TKxTransacao transacao;
    for (const TNoXml* det : m_xml.Itens()) {
        const TNoXml* prod = det->Filho(QStringLiteral("prod"));
        // The existence check is repeated inside the loop, so only the first XML item with this
        // code creates the product.
        if (ixn::T(prod, "cProd").trimmed() != chave || TImportaXMLNotaEntradaDao::ProdutoExiste(chave))
            continue;
        const QString unidade = ixn::T(prod, "uCom").trimmed();
        CriaUnidade(unidade);
        const QString descricao = ixn::T(prod, "xProd").trimmed();
        TProduto produto;
        produto.LoadNew();
        produto.Append();
        produto.SetFieldAsString(TProduto::pk_produto, chave);
        produto.SetFieldAsString(TProduto::descricao, descricao);
        produto.SetFieldAsString(TProduto::descricaoRed, descricao);
        produto.SetFieldAsString(TProduto::produtoservico, QStringLiteral("P"));
        for (int coluna : {int(TProduto::fk_unidadeVenda), int(TProduto::fk_unidadeCompra), int(TProduto::fk_unidadeEstoque)})
            produto.SetFieldAsString(coluna, unidade.toUpper());
        produto.SetFieldAsBoolean(TProduto::prodAtivo, true);
        produto.SetFieldAsDateTime(TProduto::datacadastro, GetDefaultConnection()->DATETIME());
        // A classification missing for the NCM is created here, inside this transaction.
        produto.SetFieldAsInteger(TProduto::fk_clasfiscal, BuscaClassificacaoFiscal(ixn::T(prod, "NCM")));
        const int grupo = BuscaGrupoProduto(descricao);
        if (grupo > 0)
            produto.SetFieldAsInteger(TProduto::fk_grupoProd, grupo);
        produto.SetFieldAsString(TProduto::formabaixa, QStringLiteral("1"));
        produto.SetFieldAsBoolean(TProduto::quantidadeNegat, false);
        produto.SetFieldAsString(TProduto::constalistaprecos, QStringLiteral("1"));
        produto.SetFieldAsString(TProduto::cst1digito, QStringLiteral("0"));
        produto.SetFieldAsBoolean(TProduto::Sinc, false);
        produto.Post();
        produto.ApplyUpdates(0);
        GravaProdutoEquivalente(chave, equivalente);
    }
    transacao.Commit();
}

TKxDecimal TImportaXMLNotaEntradaHandle::PrecoFornecedor(qint64 fornecedor, const QString& produto)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT FIRST 1 P.PRECO FROM ALLCLIFOR C JOIN FATPRECOVENDA P ON P.FK_TABPRECO = C.FK_TABPRECO "
                       "WHERE C.PK_CLIFOR = :F AND P.FK_PRODUTO = :P"),
        {{QStringLiteral("F"), fornecedor}, {QStringLiteral("P"), produto.trimmed()}});
    // With no table or no price for the product the result is zero.
    return linhas.isEmpty() || linhas[0][0].isNull() ? TKxDecimal() : linhas[0][0].value<TKxDecimal>();
}

void TImportaXMLNotaEntradaHandle::GravaFornecedorProduto(qint64 fornecedor)
{
    // Repeated supplier codes would make one code point to several products, so no relation is
    // written at all.
    if (m_codigosRepetidos || fornecedor <= 0)
        return;
    TKxDataSet& i = *m_itens;
    TKxTransacao transacao;
    for (i.First(); !i.Eof(); i.Next()) {
        const QString produto = ixn::F(i, "Fk_Produto")->AsString().trimmed();
        if (produto.isEmpty())
            continue;
        const QString codigo = ixn::F(i, "CodProd")->AsString().trimmed();
        const QString unidade = ixn::F(i, "UNConv")->AsString().trimmed();
        // The relation is found by supplier and product. An existing one has its supplier code and
        // unit replaced by the grid's values.
        const QVector<kxsql::TRow> relacao = kxsql::Select(
            GetDefaultConnection(),
            QStringLiteral("SELECT FIRST 1 PK_FORNECEDORPRODUTO FROM FATFORNECEDORPRODUTO WHERE FK_CLIFOR = :F "
                           "AND UPPER(FK_PRODUTO) = :P ORDER BY PK_FORNECEDORPRODUTO"),
            {{QStringLiteral("F"), fornecedor}, {QStringLiteral("P"), produto.toUpper()}});
        TFornecedorProduto linha;
        if (relacao.isEmpty()) {
            linha.LoadNew();
            linha.Append();
            linha.SetFieldAsString(TFornecedorProduto::fk_produto, produto);
            linha.SetFieldAsInteger(TFornecedorProduto::fk_clifor, fornecedor);
        } else {
            linha.LoadByPk(kxsql::Key(relacao[0][0]));
            linha.Edit();
        }
        linha.SetFieldAsString(TFornecedorProduto::CodProdFornecedor, codigo);
        // An empty conversion unit clears any unit the relation had, rather than keeping it.
        if (unidade.isEmpty())
            linha.SetFieldNull(TFornecedorProduto::Fk_UnidMed);
        else
            linha.SetFieldAsString(TFornecedorProduto::Fk_UnidMed, unidade);
        linha.Post();
        linha.ApplyUpdates(0);
        GravaProdutoEquivalente(produto, ixn::F(i, "ProdEquivalente")->AsString());
    }
    transacao.Commit();
    i.First();
}

void TImportaXMLNotaEntradaHandle::GravaPrecos()
{
    const qint64 fornecedor = m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
    const QVector<kxsql::TRow> tabela = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT FK_TABPRECO FROM ALLCLIFOR WHERE PK_CLIFOR = :F"),
        {{QStringLiteral("F"), fornecedor}});
    const qint64 tabPreco = tabela.isEmpty() ? 0 : kxsql::Key(tabela[0][0]);
    // A supplier without a price table gets no prices written.
    if (tabPreco <= 0)
        return;
    TKxDataSet& i = *m_itens;
    TKxTransacao transacao;
    for (i.First(); !i.Eof(); i.Next()) {
        const QString produto = ixn::F(i, "Fk_Produto")->AsString().trimmed();
        if (produto.isEmpty())
            continue;
        const QVariantMap valores = {{QStringLiteral("T"), tabPreco},
                                     {QStringLiteral("P"), produto},
                                     {QStringLiteral("V"), QVariant::fromValue(ixn::F(i, "PrecoVenda")->AsBCD())}};
        // The price is updated when it exists and inserted otherwise, so each product keeps one
        // price per table.
        if (kxsql::Exec(GetDefaultConnection(),
                        QStringLiteral("UPDATE FATPRECOVENDA SET PRECO = :V WHERE FK_TABPRECO = :T AND FK_PRODUTO = :P"),
                        valores) == 0)
            kxsql::Exec(GetDefaultConnection(),
                        QStringLiteral("INSERT INTO FATPRECOVENDA (PK_PRECOVENDA, FK_TABPRECO, FK_PRODUTO, PRECO) "
                                       "VALUES (NEXT VALUE FOR FATPRECOVENDA, :T, :P, :V)"),
                        valores);
    }
    transacao.Commit();
    i.First();
}

double TImportaXMLNotaEntradaHandle::FatorConversao(const QString& unidade, double quantidade, const QString& informado)
{
    bool ok = false;
    // A decimal comma is accepted, and a text that does not parse counts as 1.
    double valor = QString(informado).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (!ok)
        valor = 1;
    const QString un = unidade.trimmed().toUpper();
    // For example, with unit PC, quantity 4 and informed "10", the factor is 2.5. A zero quantity
    // gives 0.
    if (un == QLatin1String("PC"))
        return quantidade == 0 ? 0 : valor / quantidade;
    // For example, with unit KG, quantity 10 and informed "2,5", the factor is 4. A zero informed
    // value gives 0.
    if (un == QLatin1String("KG"))
        return valor == 0 ? 0 : quantidade / valor;
    // Every other unit gets no factor and returns 0.
    return 0;
}

void TImportaXMLNotaEntradaHandle::PreparaParcelas()
{
    TPedidoNotaCondPagto* parcelas = m_nota->GetCondPagtoCustom();
    // Instalments already loaded from the file, or added before, are kept. New ones are generated
    // only when there are none.
    if (parcelas->RecordCount() > 0)
        return;
    // When the payment condition yields no list, the note is left without instalments.
    const std::unique_ptr<TParcelaFinanceiraList> geradas = TNotaHandle::GeraParcelas(m_nota.get());
    if (!geradas)
        return;
    for (int n = 0; n < geradas->Count(); ++n) {
        const TParcelaFinanceira* parcela = geradas->GetItem(n);
        parcelas->Append();
        parcelas->SetFieldAsDateTime(TPedidoNotaCondPagto::datapagto, QDateTime(parcela->Vencimento, QTime()));
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, parcela->Valor);
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::percentual, parcela->Percentual);
        parcelas->Post();
    }
}

bool TImportaXMLNotaEntradaHandle::PedidoCompraCentralizado()
{
    // Centralised purchasing is on only when the general setting is exactly "1".
    return GetConfigGeral()->GetValue(QStringLiteral("PedidoCompraCentralizado")).toString().trimmed() ==
           QLatin1String("1");
}

bool TImportaXMLNotaEntradaHandle::ItemDoPedido(const QString& seuPedido, const QString& produto,
                                                const TKxDecimal& quantidade, const TKxDecimal& vlrIpi)
{
    // Returning true keeps the item. That is the result whenever there is no order to compare
    // against: no xPed, unknown order, another company's order, no such product or no state price.
    if (seuPedido.trimmed().isEmpty())
        return true;
    const qint64 chave = TPedidoEntradaDAO::PedidoPorSeuPedido(seuPedido.trimmed());
    if (chave <= 0)
        return true;
    // The loaded order is cached, so consecutive items of the same xPed reuse it.
    if (!m_pedido)
        m_pedido = std::make_unique<TPedidoEntrada>();
    if (m_chavePedido != chave) {
        // The cached key is cleared before loading, so a failed load never leaves the old order
        // marked as current.
        m_chavePedido = 0;
        if (!m_pedido->LoadByPk(chave) || m_pedido->IsEmpty())
            return true;
        m_chavePedido = chave;
    }
    // Another company's order is no business of this note.
    if (m_pedido->GetFieldAsInteger(TPedidoNota::fk_empresa) != ixn::Empresa())
        return true;
    const qint64 itemPedido = TImportaXMLNotaEntradaDao::ItemPedidoDoProduto(chave, produto);
    if (itemPedido <= 0)
        return true;
    const QString uf = RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsString(TEmpresa::fk_uf);
    const std::optional<TKxDecimal> unitario = TImportaXMLNotaEntradaDao::UnitarioEstado(itemPedido, uf);
    if (!unitario)
        return true;
    TItemNotaEntrada* itens = m_nota->GetItems();
    // The current item is expected to be the one CarregaItens has just appended, and it takes the
    // order's key as its NumItemPed.
    itens->SetFieldAsString(TItemPedidoNota::NumItemPed, QString::number(chave));
    m_pedidoDoItem.insert(itens->PKValue().toLongLong(), chave);
    // The order prices the unit with its IPI.
    const TKxDecimal ipiUnitario = quantidade.IsZero() ? TKxDecimal() : vlrIpi.Dividido(quantidade, 2);
    const TKxDecimal nota = itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario) + ipiUnitario;
    return nota == *unitario || Pergunta(MsgValorDifereDoPedido) == IDYES;
}

void TImportaXMLNotaEntradaHandle::VinculaPedidos()
{
    TNotaEntrada& nota = *m_nota;
    TOperNota* operacao = nota.GetOperNota();
    // A purchase receives the goods now; so does the delivery of a
    // purchase billed before (future delivery without purchase).
    const bool entrega = operacao && !operacao->IsEmpty() &&
                         operacao->GetFieldAsBoolean(TOperNota::compra) !=
                             operacao->GetFieldAsBoolean(TOperNota::entregaFutura);
    const QDate hoje = GetDefaultConnection()->DATE();
    std::map<qint64, std::unique_ptr<TPedidoEntrada>> pedidos;
    TProgExcedenteList excedentes;
    TKxTransacao transacao;
    TItemNotaEntrada* itens = nota.GetItems();
    TBusinessSemValidacao semValidacao(&nota);
    TBusinessSemValidacao semValidacaoItens(itens);
    bool vinculou = false;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // NumItemPed numbers the items of the others: only those tied here count.
        const qint64 chave = m_pedidoDoItem.value(itens->PKValue().toLongLong());
        // Items that ItemDoPedido did not tie to an order are left out.
        if (chave <= 0)
            continue;
        auto& pedido = pedidos[chave];
        if (!pedido) {
            pedido = std::make_unique<TPedidoEntrada>();
            // A failed load clears the map entry, so a later item with the same order tries to
            // load it again.
            if (!pedido->LoadByPk(chave) || pedido->IsEmpty()) {
                pedido.reset();
                continue;
            }
        }
        const qint64 itemPedido =
            TImportaXMLNotaEntradaDao::ItemPedidoDoProduto(chave, itens->GetFieldAsString(TItemPedidoNota::fk_produto));
        TItemPedido* itensPedido = pedido->GetItems();
        // An item whose product is not in the order gets no link.
        if (itemPedido <= 0 || !itensPedido || !itensPedido->LocatePK(itemPedido))
            continue;
        itens->Edit();
        TItemPedidoNotaLink* link = itens->GetItemPedidoNotaLink();
        link->Append();
        link->SetFieldAsInteger(TItemPedidoNotaLink::fk_itemNota, itens->PKValue().toLongLong());
        link->SetFieldAsInteger(TItemPedidoNotaLink::fk_itemPedido, itemPedido);
        link->Post();
        // Delivery schedules are distributed only for an operation that receives goods. The excess
        // is gathered in excedentes for AtualizaEntregasNota below.
        if (entrega)
            TPedidoEntradaHandle::DistribuiProgramacaoEntrega(*itensPedido, *itens, excedentes,
                                                              itens->GetFieldAsDecimal(TItemPedidoNota::quantidade), hoje);
        itens->Post();
        vinculou = true;
    }
    // When nothing was linked, the method returns without saving or committing.
    if (!vinculou)
        return;
    if (nota.IsEditing())
        nota.Post();
    nota.ApplyUpdates(0);
    if (entrega)
        TPedidoEntradaHandle::AtualizaEntregasNota(nota, excedentes);
    transacao.Commit();
}

void TImportaXMLNotaEntradaHandle::EscolheProduto(const QString& produto)
{
    TKxDataSet& i = *m_itens;
    // An empty grid has no current row to change.
    if (i.IsEmpty())
        return;
    if (i.State() != dsEdit && i.State() != dsInsert)
        i.Edit();
    const QString chave = produto.trimmed();
    ixn::F(i, "Fk_Produto")->SetAsString(chave);
    const auto [banho, camada] = TImportaXMLNotaEntradaDao::BanhoECamada(chave);
    // The bath, layer and supplier price are taken from the product only when it has a bath.
    // Otherwise the row's old values stay.
    if (!banho.isEmpty()) {
        ixn::F(i, "Fk_Banho")->SetAsString(banho);
        ixn::F(i, "PrecoVenda")->SetAsBCD(PrecoFornecedor(m_nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor), chave));
        ixn::F(i, "Camada")->SetAsString(camada);
    }
    i.Post();
}
