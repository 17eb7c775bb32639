/*
 * Builds the five tab pages of the pre-client screen and wires their events. Each page binds its
 * controls to a data source of the TDmCli module. The address, contact and seller pages each pair
 * a navigator over one detail data set (with qCliFor as master) with a grid and an edit panel, and
 * the panel is enabled only while a row is being added or edited. Navigator hooks run before a
 * record operation to confirm deletions and check a row before saving, refusing by setting trap to
 * false, and after it to switch the panel, grid and focus. The filter page holds ten look-ups,
 * each with a button that opens the numbered-filter register for its kind.
 */
#include "manpreclienteavancado.h"

#include "preclientecadastro.h"

#include "dmcli.h"
#include "formlauncher.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "mancliforcontroles.h"
#include "msgstack.h"
#include "screenregistry.h"
#include "sqlcomando.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

// The tab pages of the advanced pre-client screen: additional data,
// addresses, contacts, sellers and filters.

namespace manpreclienteavancadopaginas {

// Reads a field's value as text, taking the field name as Latin-1 bytes; it is used for the
// party's CPF and the contact's name.
QString Texto(TKxDataSet* dados, const char* campo)
{
    return dados->FieldByName(QString::fromLatin1(campo))->AsString();
}

} // namespace manpreclienteavancadopaginas

// Lays out the additional-data tab over dsCliFor, the party's own data source, so these fields are
// saved with the party row.
void TManPreClienteAvancado::CriaDadosAdicionais()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = m_dm->dsCliFor;
    tsDadosAdicionais = Painel(nullptr, "tsDadosAdicionais");
    PageCliFor->addTab(tsDadosAdicionais, QStringLiteral("Dados adicionais"));
    QWidget* p = tsDadosAdicionais;
    ldbDataCadastro = Edit(p, "ldbDataCadastro", QStringLiteral("Data de Cadastro"), ds, QStringLiteral("DATACADASTRO"), 8,
                           0, 110);
    ldbDataAltSit = Edit(p, "ldbDataAltSit", QStringLiteral("Alteração da Situação"), ds, QStringLiteral("DATAALTSIT"),
                         126, 0, 130);
    // The date the situation changed can only be shown here, never typed.
    ldbDataAltSit->SetReadOnly(true);
    // The combo shows the three captions and stores the matching letter in SITUACAO, so choosing
    // "Bloqueado" writes "B".
    ldbSituacao = Combo(p, "ldbSituacao", QStringLiteral("Situação"), ds, QStringLiteral("SITUACAO"),
                        {QStringLiteral("Ativo"), QStringLiteral("Inativo"), QStringLiteral("Bloqueado")},
                        {QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("B")}, 264, 0, 110);
    ldbReferencia = Edit(p, "ldbReferencia", QStringLiteral("Referência"), ds, QStringLiteral("REFERENCIA"), 382, 0, 150);
    ldbSubTributaria = Check(p, "ldbSubTributaria", QStringLiteral("Substituição Tributária"), ds,
                             QStringLiteral("SUBTRIBUTARIA"), 540, 0, 200);
    ldbEmail = Edit(p, "ldbEmail", QStringLiteral("E-Mail"), ds, QStringLiteral("EMAIL"), 8, kLinha, 330);
    ldbHomePage = Edit(p, "ldbHomePage", QStringLiteral("Home Page"), ds, QStringLiteral("HOMEPAGE"), 346, kLinha, 330);
    ldbObs = new TLabelDBMemo(p);
    ldbObs->setObjectName(QStringLiteral("ldbObs"));
    ldbObs->SetCaption(QStringLiteral("Observação"));
    ldbObs->SetDataSource(ds);
    ldbObs->SetDataField(QStringLiteral("OBS"));
    // The memo sits below the two rows of edits and spans their width; the minimum height set next
    // leaves room for it.
    ldbObs->setGeometry(8, 2 * kLinha + 16, 668, 110);
    p->setMinimumHeight(2 * kLinha + 140);
    // Leaving each of these fields runs only that field's own check; a refusal ends in the silent
    // abort raised by ValidaDados.
    ldbDataCadastro->OnExit = [this](QWidget*) { ValidaDados(ldbDataCadastro); };
    ldbSituacao->OnExit = [this](QWidget*) { ValidaDados(ldbSituacao); };
    ldbEmail->OnExit = [this](QWidget*) { ValidaDados(ldbEmail); };
    ldbHomePage->OnExit = [this](QWidget*) { ValidaDados(ldbHomePage); };
}

// Lays out the address tab: navigator on top, grid in the middle, and an edit panel below bound to
// dsEndCliFor.
void TManPreClienteAvancado::CriaEnderecos()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = m_dm->dsEndCliFor;
    tsEnderecos = Painel(nullptr, "tsEnderecos");
    PageCliFor->addTab(tsEnderecos, QStringLiteral("Endereços"));
    auto* layout = new QVBoxLayout(tsEnderecos);
    tnEndereco = new TToolNavigator(tsEnderecos);
    tnEndereco->setObjectName(QStringLiteral("tnEndereco"));
    tnEndereco->SetKxDataSet(qEndCliFor);
    tnEndereco->SetDataSetDBMestre(qCliFor);
    layout->addWidget(tnEndereco);
    grdEndereco = new TKxDbGrid(tsEnderecos);
    grdEndereco->setObjectName(QStringLiteral("grdEndereco"));
    grdEndereco->SetDataSource(ds);
    // Changes only the displayed text of a cell; the stored values are not touched.
    grdEndereco->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field)
            return;
        const QString nome = field->FieldName().toUpper();
        // Flag columns show "Sim" for "1" and "Nao" for any other non-empty value; an empty flag
        // keeps the grid's own text.
        if (nome == QLatin1String("ENDDEFAULT") || nome == QLatin1String("COMERCIAL") || nome == QLatin1String("FATURAMENTO")
            || nome == QLatin1String("ENTREGA") || nome == QLatin1String("COBRANCA")) {
            const QString valor = field->AsString().trimmed();
            if (!valor.isEmpty())
                text = valor == QLatin1String("1") ? QStringLiteral("Sim") : QStringLiteral("Nao");
        } else if (nome == QLatin1String("CNPJ_CPF")) {
            const QString digitos = field->AsString().trimmed();
            // Eleven characters are shown as a CPF, e.g. 12345678901 as 123.456.789-01; fourteen
            // as a CNPJ, e.g. 12345678000190 as 12.345.678/0001-90; any other length, masked text
            // included, is left as it is.
            if (digitos.size() == 11)
                text = digitos.left(3) + QLatin1Char('.') + digitos.mid(3, 3) + QLatin1Char('.') + digitos.mid(6, 3)
                    + QLatin1Char('-') + digitos.mid(9);
            else if (digitos.size() == 14)
                text = digitos.left(2) + QLatin1Char('.') + digitos.mid(2, 3) + QLatin1Char('.') + digitos.mid(5, 3)
                    + QLatin1Char('/') + digitos.mid(8, 4) + QLatin1Char('-') + digitos.mid(12);
        }
    };
    // Stretch factor 1 gives the grid all spare height, while the panel below keeps its minimum.
    layout->addWidget(grdEndereco, 1);
    gbEndereco = Painel(tsEnderecos, "gbEndereco");
    gbEndereco->setMinimumHeight(4 * kLinha + 8);
    layout->addWidget(gbEndereco);
    QWidget* p = gbEndereco;
    ldbEndereco = Edit(p, "ldbEndereco", QStringLiteral("Endereço"), ds, QStringLiteral("ENDERECO"), 8, 0, 320);
    ldbNumero = Edit(p, "ldbNumero", QStringLiteral("Número"), ds, QStringLiteral("NUMERO"), 336, 0, 70);
    ldbComplemento = Edit(p, "ldbComplemento", QStringLiteral("Complemento"), ds, QStringLiteral("COMPLEMENTO"), 414, 0, 150);
    ldbBairro = Edit(p, "ldbBairro", QStringLiteral("Bairro"), ds, QStringLiteral("BAIRRO"), 572, 0, 160);
    ldbCep = Edit(p, "ldbCep", QStringLiteral("CEP"), ds, QStringLiteral("CEP"), 8, kLinha, 90);
    ldbMunicipio = Locate(p, "ldbMunicipio", QStringLiteral("Município"), ds, QStringLiteral("FK_MUNICIPIO"),
                          QStringLiteral("ALLMUNICIPIO"), QStringLiteral("PK_MUNICIPIO"), QStringLiteral("MUNICIPIO"), 106,
                          kLinha, 250);
    ldbEstado = Locate(p, "ldbEstado", QStringLiteral("Estado"), ds, QStringLiteral("FK_UF"), QStringLiteral("ALLUF"),
                       QStringLiteral("PK_UF"), QStringLiteral("ESTADO"), 364, kLinha, 172);
    ldbPais = Locate(p, "ldbPais", QStringLiteral("País"), ds, QStringLiteral("FK_PAIS"), QStringLiteral("ALLPAIS"),
                     QStringLiteral("PK_PAIS"), QStringLiteral("NOMEPAIS"), 544, kLinha, 190);
    ldbPontoRef = Edit(p, "ldbPontoRef", QStringLiteral("Ponto de Referência"), ds, QStringLiteral("PONTOREF"), 8, 2 * kLinha, 250);
    ldbEstacionamento = Edit(p, "ldbEstacionamento", QStringLiteral("Estacionamento"), ds,
                             QStringLiteral("ESTACIONAMENTO"), 266, 2 * kLinha, 250);
    ldbEndDefault = Check(p, "ldbEndDefault", QStringLiteral("Endereço Padrão"), ds, QStringLiteral("ENDDEFAULT"), 8,
                          3 * kLinha, 130);
    ldbComercial = Check(p, "ldbComercial", QStringLiteral("Comercial"), ds, QStringLiteral("COMERCIAL"), 146, 3 * kLinha, 95);
    ldbCobranca = Check(p, "ldbCobranca", QStringLiteral("Cobrança"), ds, QStringLiteral("COBRANCA"), 249, 3 * kLinha, 95);
    ldbFaturamento =
        Check(p, "ldbFaturamento", QStringLiteral("Faturamento"), ds, QStringLiteral("FATURAMENTO"), 352, 3 * kLinha, 100);
    ldbEntrega = Check(p, "ldbEntrega", QStringLiteral("Entrega"), ds, QStringLiteral("ENTREGA"), 460, 3 * kLinha, 95);
    // The panel starts disabled; OnAfterManagerRec enables it only for a new or edited row.
    gbEndereco->setEnabled(false);

    // Complement, district and postal code each run their own address check on exit; the
    // municipality goes through MunicipioSai instead.
    for (TLabelDBEdit* campo : {ldbComplemento, ldbBairro, ldbCep})
        campo->OnExit = [this, campo](QWidget*) { ValidaDadosEndereco(campo); };
    ldbEstado->OnExit = [this](QWidget*) { ValidaDadosEndereco(ldbEstado); };
    ldbMunicipio->OnExit = [this](QWidget*) { MunicipioSai(); };
    // A double click hands the address key field to Captura.
    grdEndereco->OnDblClick = [this](TKxDbGrid*) { Captura(qEndCliFor, "PK_ENDCLIFOR"); };
    tnEndereco->OnBeforeManagerRec = [this](int operation, bool& trap) {
        switch (operation) {
        // Deleting needs the user's confirmation, whose answer becomes trap.
        case kxNavDeletar:
            trap = ConfirmaExclusao();
            break;
        case kxNavGravar:
            // ValidaDadosEndereco(nullptr) runs every address check; its silent abort is caught
            // here and turned into a refused save, so the row stays in edit.
            try {
                ValidaDadosEndereco(nullptr);
                // An address row without a party key gets 0 instead of null before it is posted.
                if (qEndCliFor->FieldByName(QStringLiteral("FK_CLIFOR"))->IsNull())
                    qEndCliFor->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(0);
            } catch (const EKxAbort&) {
                trap = false;
            }
            break;
        default:
            break;
        }
    };
    tnEndereco->OnAfterManagerRec = [this](int operation, bool) {
        const bool editando = operation == kxNavNovo || operation == kxNavEditar;
        gbEndereco->setEnabled(editando);
        // The grid is locked while a row is edited, so the cursor cannot leave the unsaved row.
        grdEndereco->setEnabled(!editando);
        if (editando) {
            // Each new or edited address takes the party's current CPF field as its document,
            // overwriting whatever the row held.
            qEndCliFor->FieldByName(QStringLiteral("CNPJ_CPF"))->SetAsString(manpreclienteavancadopaginas::Texto(qCliFor, "CPF"));
            ldbEndDefault->setFocus();
        }
    };
}

// Lays out the contacts tab over dsContatoCliFor, in the same navigator, grid and panel
// arrangement as the addresses.
void TManPreClienteAvancado::CriaContatos()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = m_dm->dsContatoCliFor;
    tsContatos = Painel(nullptr, "tsContatos");
    PageCliFor->addTab(tsContatos, QStringLiteral("Contatos"));
    auto* layout = new QVBoxLayout(tsContatos);
    tnContatos = new TToolNavigator(tsContatos);
    tnContatos->setObjectName(QStringLiteral("tnContatos"));
    tnContatos->SetKxDataSet(qContatoCliFor);
    tnContatos->SetDataSetDBMestre(qCliFor);
    layout->addWidget(tnContatos);
    grdContatos = new TKxDbGrid(tsContatos);
    grdContatos->setObjectName(QStringLiteral("grdContatos"));
    grdContatos->SetDataSource(ds);
    grdContatos->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        // The default-contact flag shows "Sim" only for "1"; anything else, empty included, shows
        // "Não".
        if (field && field->FieldName().compare(QLatin1String("PADRAO"), Qt::CaseInsensitive) == 0)
            text = field->AsString().trimmed() == QLatin1String("1") ? QStringLiteral("Sim") : QStringLiteral("Não");
    };
    layout->addWidget(grdContatos, 1);
    gbContato = Painel(tsContatos, "gbContato");
    gbContato->setMinimumHeight(3 * kLinha + 8);
    layout->addWidget(gbContato);
    QWidget* p = gbContato;
    ldbContatoNome = Edit(p, "ldbContatoNome", QStringLiteral("Nome"), ds, QStringLiteral("NOME"), 8, 0, 250);
    ldbContatoDepto = Edit(p, "ldbContatoDepto", QStringLiteral("Depto"), ds, QStringLiteral("DEPTO"), 266, 0, 140);
    ldbContatoFone = Edit(p, "ldbContatoFone", QStringLiteral("Fone"), ds, QStringLiteral("FONE"), 414, 0, 110);
    ldbContatoRamal = Edit(p, "ldbContatoRamal", QStringLiteral("Ramal"), ds, QStringLiteral("RAMAL"), 532, 0, 60);
    ldbContatoFax = Edit(p, "ldbContatoFax", QStringLiteral("Fax"), ds, QStringLiteral("FAX"), 600, 0, 110);
    ldbContatoCelular = Edit(p, "ldbContatoCelular", QStringLiteral("Celular"), ds, QStringLiteral("CELULAR"), 8, kLinha, 110);
    ldbContatoEmail = Edit(p, "ldbContatoEmail", QStringLiteral("E-mail"), ds, QStringLiteral("EMAIL"), 126, kLinha, 250);
    ldbContatoAniversario = Edit(p, "ldbContatoAniversario", QStringLiteral("Aniversário"), ds,
                                 QStringLiteral("DATAANIVERSARIO"), 384, kLinha, 100);
    ldbContatoIM = Edit(p, "ldbContatoIM", QStringLiteral("IM"), ds, QStringLiteral("IM"), 492, kLinha, 110);
    ldbContatoIndicacao =
        Edit(p, "ldbContatoIndicacao", QStringLiteral("Indicação"), ds, QStringLiteral("INDICACAO"), 8, 2 * kLinha, 200);
    ldbContatoRG = Edit(p, "ldbContatoRG", QStringLiteral("RG"), ds, QStringLiteral("RG"), 216, 2 * kLinha, 120);
    ldbContatoPadrao = Check(p, "ldbContatoPadrao", QStringLiteral("Padrão"), ds, QStringLiteral("PADRAO"), 344,
                             2 * kLinha, 100);
    gbContato->setEnabled(false);

    grdContatos->OnDblClick = [this](TKxDbGrid*) { Captura(qContatoCliFor, "PK_CONTATOCLIFOR"); };
    tnContatos->OnBeforeManagerRec = [this](int operation, bool& trap) {
        // A screen opened only to add contacts may do nothing else with them.
        if (!m_direitosContatos.isEmpty() && operation >= kxNavNovo && operation <= kxNavDeletar
            && m_direitosContatos.mid(operation - 1, 1) != QLatin1String("1")) {
            trap = false;
            return;
        }
        switch (operation) {
        case kxNavDeletar:
            trap = ConfirmaExclusao();
            break;
        case kxNavGravar:
            // As with addresses, a contact without a party key gets 0 instead of null.
            if (qContatoCliFor->FieldByName(QStringLiteral("FK_CLIFOR"))->IsNull())
                qContatoCliFor->FieldByName(QStringLiteral("FK_CLIFOR"))->SetAsInteger(0);
            // A blank or spaces-only name refuses the save, tells the user and puts focus on the
            // name field.
            if (manpreclienteavancadopaginas::Texto(qContatoCliFor, "NOME").trimmed().isEmpty()) {
                MensagemCampoEmBranco(QStringLiteral("Nome"));
                ldbContatoNome->setFocus();
                trap = false;
            }
            break;
        default:
            break;
        }
    };
    tnContatos->OnAfterManagerRec = [this](int operation, bool) {
        const bool editando = operation == kxNavNovo || operation == kxNavEditar;
        gbContato->setEnabled(editando);
        if (editando)
            ldbContatoNome->setFocus();
    };
}

// Lays out the sellers tab over dsFatVendedorPorCliente: navigator, grid and a one-row panel.
void TManPreClienteAvancado::CriaVendedores()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = m_dm->dsFatVendedorPorCliente;
    tsVendedores = Painel(nullptr, "tsVendedores");
    PageCliFor->addTab(tsVendedores, QStringLiteral("Vendedores"));
    auto* layout = new QVBoxLayout(tsVendedores);
    tnVendedores = new TToolNavigator(tsVendedores);
    tnVendedores->setObjectName(QStringLiteral("tnVendedores"));
    tnVendedores->SetKxDataSet(qFatVendedorPorCliente);
    tnVendedores->SetDataSetDBMestre(qCliFor);
    layout->addWidget(tnVendedores);
    grdVendedores = new TKxDbGrid(tsVendedores);
    grdVendedores->setObjectName(QStringLiteral("grdVendedores"));
    grdVendedores->SetDataSource(ds);
    // Shows the seller column as code and name, e.g. "15 - " followed by the name. Each painted
    // seller cell runs one query on ALLCLIFOR; when no row matches, the name part is empty and the
    // cell reads just the code and " - ".
    grdVendedores->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (!field || field->FieldName().compare(QLatin1String("FK_VENDEDOR"), Qt::CaseInsensitive) != 0)
            return;
        if (field->IsNull()) {
            text.clear();
            return;
        }
        const QVariant nome = TSqlComando{QStringLiteral("SELECT NOME FROM ALLCLIFOR WHERE PK_CLIFOR = :PK_CLIFOR"),
                                          {{QStringLiteral("PK_CLIFOR"), field->AsLargeInt()}}}
                                  .PrimeiroValor();
        text = field->AsString() + QStringLiteral(" - ") + nome.toString().trimmed();
    };
    layout->addWidget(grdVendedores, 1);
    gbVendedor = Painel(tsVendedores, "gbVendedor");
    gbVendedor->setMinimumHeight(kLinha + 8);
    layout->addWidget(gbVendedor);
    ldbVendedor = Locate(gbVendedor, "ldbVendedor", QStringLiteral("Vendedor"), ds, QStringLiteral("FK_VENDEDOR"),
                         QStringLiteral("ALLCLIFOR"), QStringLiteral("PK_CLIFOR"), QStringLiteral("NOME"), 8, 0, 330);
    // Only parties whose VENDEDOR is '1' can be picked.
    ldbVendedor->SetLocateWhere(QStringLiteral("VENDEDOR = '1'"));
    ldbVendedorInicio =
        Edit(gbVendedor, "ldbVendedorInicio", QStringLiteral("Data Início"), ds, QStringLiteral("DATAINICIO"), 346, 0, 100);
    ldbVendedorTermino =
        Edit(gbVendedor, "ldbVendedorTermino", QStringLiteral("Data Término"), ds, QStringLiteral("DATATERMINO"), 454, 0, 100);
    gbVendedor->setEnabled(false);
    tnVendedores->OnBeforeManagerRec = [this](int operation, bool& trap) {
        if (operation == kxNavDeletar) {
            trap = ConfirmaExclusao();
        } else if (operation == kxNavGravar) {
            TKxField* vendedor = qFatVendedorPorCliente->FieldByName(QStringLiteral("FK_VENDEDOR"));
            // A null or zero seller key refuses the save and focuses the seller look-up.
            if (vendedor->IsNull() || vendedor->AsLargeInt() == 0) {
                MensagemCampoEmBranco(QStringLiteral("Vendedor"));
                ldbVendedor->setFocus();
                trap = false;
            }
        }
    };
    tnVendedores->OnAfterManagerRec = [this](int operation, bool) {
        const bool editando = operation == kxNavNovo || operation == kxNavEditar;
        gbVendedor->setEnabled(editando);
        if (editando)
            ldbVendedor->setFocus();
    };
}

// Lays out ten filter look-ups over dsCliFor, each with a button beside it.
void TManPreClienteAvancado::CriaFiltros()
{
    using namespace mancliforcontroles;
    tsFiltros = Painel(nullptr, "tsFiltros");
    PageCliFor->addTab(tsFiltros, QStringLiteral("Filtros"));
    tsFiltros->setMinimumHeight(5 * kLinha + 8);
    for (int n = 1; n <= 10; ++n) {
        // The filters form two columns of five. For n = 7 the column is 1 and the row is 1, so the
        // look-up sits at x 388, y kLinha, and its button at x 714.
        const int coluna = (n - 1) / 5;
        const int y = ((n - 1) % 5) * kLinha;
        const QByteArray nome = "ldbFiltro" + QByteArray::number(n);
        TKxLocateCode* filtro = Locate(tsFiltros, nome.constData(), QStringLiteral("Filtro") + QString::number(n),
                                       m_dm->dsCliFor, QStringLiteral("FK_FILTRO") + QString::number(n),
                                       QStringLiteral("ALLFILTRO"), QStringLiteral("PK_FILTRO"),
                                       QStringLiteral("DESCRICAO;CODIGO"), 8 + coluna * 380, y, 320);
        // Each look-up lists only ALLFILTRO rows of its own kind and writes FK_FILTRO followed by
        // n.
        filtro->SetLocateWhere(QStringLiteral("TIPO = ") + QString::number(n));
        Filtros.append(filtro);
        const QByteArray botao = "btnFiltro" + QByteArray::number(n);
        QPushButton* link = Botao(tsFiltros, botao.constData(), QStringLiteral("..."), 334 + coluna * 380, y, 28);
        BotoesFiltro.append(link);
        // n is captured by value, so each button opens its own kind; the call runs inside
        // KxProtege.
        connect(link, &QPushButton::clicked, this, [this, n] { KxProtege([this, n] { AbreFiltros(n); }); });
    }
}

void TManPreClienteAvancado::AtualizaCaptionsFiltros()
{
    // Captions are paired with look-ups by position, and the shorter list bounds the loop: extra
    // captions are ignored, and extra look-ups keep their "Filtro" plus number caption.
    const QStringList captions = TPreClienteCadastro::CaptionsFiltros();
    for (int n = 1; n <= Filtros.size() && n <= captions.size(); ++n)
        Filtros.at(n - 1)->SetCaption(captions.at(n - 1));
}

void TManPreClienteAvancado::AbreFiltros(int tipo)
{
    const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(QStringLiteral("TManFiltros"));
    TMsgStack* pilha = TFormPadraoGeral::PilhaMensagens ? TFormPadraoGeral::PilhaMensagens() : nullptr;
    // Nothing is shown when no screen is registered as TManFiltros or no message stack is
    // available.
    if (!entry || !pilha)
        return;
    // Before the screen is created, an empty message object goes to "ManFiltros" with the kind, as
    // text, as its only parameter.
    pilha->Push(TMsgObject(), QStringLiteral("ManFiltros"), {QString::number(tipo)});
    // The unique_ptr deletes the screen whenever this method returns, after DestroyForm.
    std::unique_ptr<QWidget> tela(entry->Create(this));
    auto* padrao = qobject_cast<TFormPadraoGeral*>(tela.get());
    if (padrao) {
        // The filters' register answers to the rights of this screen.
        padrao->SetDireitos(Direitos());
        padrao->CreateForm();
    }
    // Only a QDialog is shown, and it is shown modally, so DestroyForm runs once the user closes
    // it.
    if (auto* dialogo = qobject_cast<QDialog*>(tela.get()))
        KxExecModal(dialogo);
    if (padrao)
        padrao->DestroyForm();
}
