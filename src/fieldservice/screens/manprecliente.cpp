/*
 * Runs the pre-client register screen: a header of party fields, a tab of address and contact data
 * and a tab of ten filter lookups, all bound to the party, address and contact sets that the
 * program's data module holds. The search page picks a party through lkfPreCliente. Showing the
 * data page closes the three sets and reopens them on the chosen key, and going back to the search
 * page closes them again. Navigator hooks enable the panels, validate and trim the record before
 * saving, fill defaults on a new party, and commit or cancel the details along with the party.
 * Field exit handlers validate single fields or fill dependent ones: the state from the
 * municipality, and the street from the postal code.
 */
#include "manprecliente.h"

#include "cephandle.h"
#include "dmcli.h"
#include "finregistro.h"
#include "formlauncher.h"
#include "formpadraogeral.h"
#include "kxcampodigitado.h"
#include "kxconnection.h"
#include "kxdatautils.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxnumberutils.h"
#include "kxprotege.h"
#include "kxtextutils.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "msgstack.h"
#include "preclientecadastro.h"
#include "screenregistry.h"
#include "sqlcomando.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace manprecliente {

// Gives an empty string when the set is closed or has no row. A freshly appended row counts as a
// row, because an empty set in dsInsert still reads the field. Otherwise it returns the field's
// text, trimmed, so a value of only spaces reads as empty.
QString Texto(TKxDataSet* dados, const char* campo)
{
    if (!dados->Active() || (dados->IsEmpty() && dados->State() != dsInsert))
        return {};
    return dados->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
}

// True only for an open set in dsInsert or dsEdit; dsBrowse and any other state give false.
bool Editando(TKxDataSet* dados)
{
    return dados->Active() && (dados->State() == dsInsert || dados->State() == dsEdit);
}

// Makes a detail writable: an empty set gets a new row through Append, and a set with a row goes
// to Edit. A closed set, or one already editing, is left alone, so calling it twice is harmless.
void PoeEmEdicao(TKxDataSet* dados)
{
    if (!dados->Active() || Editando(dados))
        return;
    if (dados->IsEmpty())
        dados->Append();
    else
        dados->Edit();
}

// Builds a lookup control bound to field campo of ds. It searches table tabela by key chave and
// both searches and shows column descricao. The control belongs to pai through the Qt parent.
TKxLocateCode* Busca(QWidget* pai, const char* nome, const QString& rotulo, TKxDataSource* ds, const char* campo,
                     const char* tabela, const char* chave, const char* descricao)
{
    auto* busca = new TKxLocateCode(pai);
    busca->setObjectName(QString::fromLatin1(nome));
    busca->SetCaption(rotulo);
    busca->LocateTable = QString::fromLatin1(tabela);
    busca->SetLocateKeyField(QString::fromLatin1(chave));
    busca->SetLocateSearchFields(QString::fromLatin1(descricao));
    busca->SetLocateDisplayField(QString::fromLatin1(descricao));
    busca->SetDataSource(ds);
    busca->SetDataField(QString::fromLatin1(campo));
    return busca;
}

} // namespace manprecliente

// The three sets are taken from the data module, not owned by the screen. PageCliFor must exist
// before CriaDadosAdicionais and CriaFiltros, since both add their tab to it.
TManPreCliente::TManPreCliente(QWidget* parent)
    : TFormPadraoSql(parent), m_dm(CriaDmCli(QCoreApplication::instance()))
{
    setObjectName(QStringLiteral("ManPreCliente"));
    SetCaption(QStringLiteral("Pré-Cliente"));
    setMaximumSize(760, 500);
    qCliFor = m_dm->qCliFor;
    qEndCliFor = m_dm->qEndCliFor;
    qContatoCliFor = m_dm->qContatoCliFor;

    lkfPreCliente = TFinRegistro::CriaPesquisa(KxPagPesquisa, QStringLiteral("lkfPreCliente"));
    lkfPreCliente->setWindowTitle(QStringLiteral("Pesquisar . . . "));
    CriaCabecalho();
    PageCliFor = new QTabWidget(KxPagDados);
    PageCliFor->setObjectName(QStringLiteral("PageCliFor"));
    CriaDadosAdicionais();
    CriaFiltros();
    // The header keeps its natural height and the tab widget takes the remaining space (stretch
    // 1). Nothing is placed when the page has no layout.
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados)) {
        layout->addWidget(PanelCliFor);
        layout->addWidget(PageCliFor, 1);
    }
}

TManPreCliente::~TManPreCliente() = default;

void TManPreCliente::CriaCabecalho()
{
    PanelCliFor = new QWidget(KxPagDados);
    PanelCliFor->setObjectName(QStringLiteral("PanelCliFor"));
    auto* grade = new QGridLayout(PanelCliFor);
    grade->setVerticalSpacing(20);
    TKxDataSource* party = m_dm->dsCliFor;
    TKxDataSource* endereco = m_dm->dsEndCliFor;
    TKxDataSource* contato = m_dm->dsContatoCliFor;
    // The header mixes sources: IE is written to the address set and Contato to the contact's
    // NOME. All the others go to the party.
    ldbPK_CliFor = TFinRegistro::Edit(PanelCliFor, "ldbPK_CliFor", QStringLiteral("Código"), party, "PK_CLIFOR");
    ldbNome = TFinRegistro::Edit(PanelCliFor, "ldbNome", QStringLiteral("Nome"), party, "NOME");
    ldbCPF = TFinRegistro::Edit(PanelCliFor, "ldbCPF", QStringLiteral("CNPJ / CPF (Sem Formatação)"), party, "CPF");
    ldbNis = TFinRegistro::Edit(PanelCliFor, "ldbNis", QStringLiteral("NIS"), party, "NIS");
    ldbIE = TFinRegistro::Edit(PanelCliFor, "ldbIE", QStringLiteral("Insc. Est. / RG"), endereco, "IE");
    ldbNomeResumido =
        TFinRegistro::Edit(PanelCliFor, "ldbNomeResumido", QStringLiteral("Nome Resumido"), party, "NOMERESUMIDO");
    ldbContato = TFinRegistro::Edit(PanelCliFor, "ldbContato", QStringLiteral("Contato"), contato, "NOME");
    btnCopiarNome = new QPushButton(QStringLiteral("Copiar [Nome]"), PanelCliFor);
    btnCopiarNome->setObjectName(QStringLiteral("btnCopiarNome"));
    btnConfiguracoes = new QPushButton(QStringLiteral("Configurações"), PanelCliFor);
    btnConfiguracoes->setObjectName(QStringLiteral("btnConfiguracoes"));
    grade->addWidget(ldbPK_CliFor, 0, 0);
    grade->addWidget(ldbNome, 0, 1, 1, 2);
    grade->addWidget(btnCopiarNome, 0, 3, Qt::AlignBottom);
    grade->addWidget(ldbCPF, 1, 0);
    grade->addWidget(ldbNis, 1, 1);
    grade->addWidget(ldbIE, 1, 2);
    grade->addWidget(btnConfiguracoes, 1, 3, Qt::AlignBottom);
    grade->addWidget(ldbNomeResumido, 2, 0, 1, 2);
    grade->addWidget(ldbContato, 2, 2, 1, 2);
    grade->setColumnStretch(1, 1);

    // CodigoSai can refuse by throwing EKxAbort. The other exit handlers validate only their own
    // field.
    ldbPK_CliFor->OnExit = [this](QWidget*) { CodigoSai(); };
    ldbCPF->OnExit = [this](QWidget*) { CpfSai(); };
    ldbNome->OnExit = [this](QWidget*) { ValidaDados(ldbNome); };
    ldbNomeResumido->OnExit = [this](QWidget*) { ValidaDados(ldbNomeResumido); };
    ldbContato->OnExit = [this](QWidget*) { ValidaDados(ldbContato); };
    // Enter in the name fills an empty short name and the contact with it.
    connect(ldbNome, &QLineEdit::returnPressed, this, [this] {
        KxProtege([this] {
            if (manprecliente::Editando(qCliFor) && manprecliente::Texto(qCliFor, "NOMERESUMIDO").isEmpty())
                CopiaNome();
        });
    });
    connect(btnCopiarNome, &QPushButton::clicked, this, [this] { KxProtege([this] { CopiaNome(); }); });
    connect(btnConfiguracoes, &QPushButton::clicked, this, [this] {
        KxProtege([this] {
            // Nothing happens without a stored key (ChaveCliFor gives 0 for a closed or empty set)
            // or when no configuration opener is registered. The rights check reads the second
            // character of Direitos(): "01..." passes, while "10..." raises the error.
            if (ChaveCliFor() <= 0 || !TPreClienteCadastro::AbreConfiguracoes)
                return;
            // The configuration is written at once: it asks for the right to change the party.
            if (Direitos().mid(1, 1) != QLatin1String("1"))
                throw EKxError(QStringLiteral("-Você não tem permissão para alterar este cadastro."));
            TPreClienteCadastro::AbreConfiguracoes(ChaveCliFor(), this);
        });
    });
}

void TManPreCliente::CriaDadosAdicionais()
{
    using manprecliente::Busca;
    // The additional-data tab is added first, so it sits left of the filters tab and is the one
    // FormCreate and KxPagDadosShow bring to the front.
    tsDadosAdicionais = new QWidget(PageCliFor);
    tsDadosAdicionais->setObjectName(QStringLiteral("tsDadosAdicionais"));
    PageCliFor->addTab(tsDadosAdicionais, QStringLiteral("D&ados Adicionais"));
    auto* grade = new QGridLayout(tsDadosAdicionais);
    grade->setVerticalSpacing(20);
    TKxDataSource* party = m_dm->dsCliFor;
    TKxDataSource* endereco = m_dm->dsEndCliFor;
    TKxDataSource* contato = m_dm->dsContatoCliFor;
    QWidget* p = tsDadosAdicionais;
    ldbDepto = TFinRegistro::Edit(p, "ldbDepto", QStringLiteral("Departamento"), contato, "DEPTO");
    ldbFone = TFinRegistro::Edit(p, "ldbFone", QStringLiteral("Fone"), contato, "FONE");
    ldbFone->SetMascara(QStringLiteral("(99) 9999-9999;0; "));
    ldbRamal = TFinRegistro::Edit(p, "ldbRamal", QStringLiteral("Ramal"), contato, "RAMAL");
    ldbEmail = TFinRegistro::Edit(p, "ldbEmail", QStringLiteral("Email"), contato, "EMAIL");
    ldbFax = TFinRegistro::Edit(p, "ldbFax", QStringLiteral("Fax"), contato, "FAX");
    ldbFax->SetMascara(QStringLiteral("(99) 9999-9999;0; "));
    ldbCelular = TFinRegistro::Edit(p, "ldbCelular", QStringLiteral("Celular"), contato, "CELULAR");
    // The mobile mask is first computed for empty text. The enter and exit handlers further down
    // swap it for the entry mask while typing, then recompute it from the typed number.
    ldbCelular->SetMascara(TPreClienteCadastro::MascaraCelular(QString()));
    ldbEndereco = TFinRegistro::Edit(p, "ldbEndereco", QStringLiteral("Endereço Comercial"), endereco, "ENDERECO");
    ldbNumero = TFinRegistro::Edit(p, "ldbNumero", QStringLiteral("Número"), endereco, "NUMERO");
    ldbComplemento = TFinRegistro::Edit(p, "ldbComplemento", QStringLiteral("Complemento"), endereco, "COMPLEMENTO");
    ldbBairro = TFinRegistro::Edit(p, "ldbBairro", QStringLiteral("&Bairro"), endereco, "BAIRRO");
    // Municipality and state are lookups on the address's FK_MUNICIPIO and FK_UF, each showing the
    // table's name column instead of the key.
    ldbMunicipio = Busca(p, "ldbMunicipio", QStringLiteral("Município"), endereco, "FK_MUNICIPIO", "ALLMUNICIPIO",
                         "PK_MUNICIPIO", "MUNICIPIO");
    ldbEstado = Busca(p, "ldbEstado", QStringLiteral("Estado"), endereco, "FK_UF", "ALLUF", "PK_UF", "ESTADO");
    ldbCep = TFinRegistro::Edit(p, "ldbCep", QStringLiteral("CEP"), endereco, "CEP");
    ldbCep->SetMascara(QStringLiteral("99999-999;0; "));
    // The check box writes "1" or "0" to the party's SUBTRIBUTARIA.
    ldbSubTributaria = new TLabelDbCheckBox(p);
    ldbSubTributaria->setObjectName(QStringLiteral("ldbSubTributaria"));
    ldbSubTributaria->setText(QStringLiteral("Subst.Tributária"));
    ldbSubTributaria->SetValueChecked(QStringLiteral("1"));
    ldbSubTributaria->SetValueUnchecked(QStringLiteral("0"));
    ldbSubTributaria->SetDataSource(party);
    ldbSubTributaria->SetDataField(QStringLiteral("SUBTRIBUTARIA"));
    grade->addWidget(ldbDepto, 0, 0);
    grade->addWidget(ldbFone, 0, 1);
    grade->addWidget(ldbRamal, 0, 2);
    grade->addWidget(ldbEmail, 1, 0);
    grade->addWidget(ldbFax, 1, 1);
    grade->addWidget(ldbCelular, 1, 2);
    grade->addWidget(ldbEndereco, 2, 0, 1, 2);
    grade->addWidget(ldbNumero, 2, 2);
    grade->addWidget(ldbComplemento, 3, 0);
    grade->addWidget(ldbBairro, 3, 1, 1, 2);
    grade->addWidget(ldbMunicipio, 4, 0, 1, 2);
    grade->addWidget(ldbEstado, 4, 2);
    grade->addWidget(ldbCep, 5, 0);
    grade->addWidget(ldbSubTributaria, 5, 1);
    grade->setColumnStretch(0, 1);
    grade->setColumnStretch(1, 1);

    ldbCelular->OnEnter = [this](QWidget*) { ldbCelular->SetMascara(TPreClienteCadastro::MascaraCelularEntrada()); };
    ldbCelular->OnExit = [this](QWidget*) {
        ldbCelular->SetMascara(TPreClienteCadastro::MascaraCelular(ldbCelular->MaskedText()));
    };
    // The state is filled before the check runs, so the field values it reads include that fill.
    ldbMunicipio->OnExit = [this](QWidget*) {
        MunicipioSai();
        ValidaDados(ldbMunicipio);
    };
    ldbEstado->OnExit = [this](QWidget*) { ValidaDados(ldbEstado); };
    ldbEndereco->OnExit = [this](QWidget*) { ValidaDados(ldbEndereco); };
    // Leaving the postal code only fetches address data; it is never a required field.
    ldbCep->OnExit = [this](QWidget*) { CepSai(); };
}

void TManPreCliente::CriaFiltros()
{
    tsFiltros = new QWidget(PageCliFor);
    tsFiltros->setObjectName(QStringLiteral("tsFiltros"));
    PageCliFor->addTab(tsFiltros, QStringLiteral("&Filtros"));
    auto* grade = new QGridLayout(tsFiltros);
    grade->setVerticalSpacing(20);
    // Filters 1–5 fill rows 0–4 of column 0 and filters 6–10 fill column 2, each with its button
    // in the next column. For example, n = 7 gives row 1, column 2, button in column 3. Filter n
    // is bound to FK_FILTROn and offers only the ALLFILTRO rows of TIPO n.
    for (int n = 1; n <= 10; ++n) {
        const QByteArray nome = "ldbFiltro" + QByteArray::number(n);
        const QByteArray campo = "FK_FILTRO" + QByteArray::number(n);
        TKxLocateCode* filtro = manprecliente::Busca(tsFiltros, nome.constData(), QStringLiteral("Filtro%1").arg(n),
                                                     m_dm->dsCliFor, campo.constData(), "ALLFILTRO", "PK_FILTRO",
                                                     "DESCRICAO");
        filtro->SetLocateWhere(QStringLiteral("TIPO = '%1'").arg(n));
        Filtros.append(filtro);
        auto* link = new QPushButton(QStringLiteral("..."), tsFiltros);
        link->setObjectName(QStringLiteral("btnFiltro%1").arg(n));
        link->setMaximumWidth(28);
        BotoesFiltro.append(link);
        const int linha = (n - 1) % 5;
        const int coluna = (n - 1) / 5 * 2;
        grade->addWidget(filtro, linha, coluna);
        grade->addWidget(link, linha, coluna + 1, Qt::AlignBottom);
        // n is captured by value, so each button opens the filters register on its own kind.
        connect(link, &QPushButton::clicked, this, [this, n] { KxProtege([this, n] { AbreFiltros(n); }); });
    }
}

// --- life cycle

void TManPreCliente::FormCreate()
{
    // The navigator works on the party set only; the address and contact follow it through the
    // after-hook. The screen starts on the search page with every panel disabled.
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qCliFor);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    PageCliFor->setCurrentWidget(tsDadosAdicionais);
    HabilitaPaineis(false);
    // The search lists only parties marked PRECLIENTE = '1'. It returns the "Código" column, which
    // is the alias of PK_CLIFOR, so the pick is the party key.
    lkfPreCliente->SetSQL({QStringLiteral(
        "SELECT PK_CLIFOR AS \"Código\", NOME AS \"Nome\" FROM ALLCLIFOR WHERE (PRECLIENTE = '1')")});
    lkfPreCliente->ReturnFromField = QStringLiteral("Código");
}

void TManPreCliente::FormActivate()
{
    TFormPadraoSql::FormActivate();
    // Each activation while the search page is current opens the search again.
    if (KxPageControl->currentWidget() == KxPagPesquisa)
        KxProtege([this] { lkfPreCliente->Execute(); });
}

void TManPreCliente::FechaDados()
{
    // Used on closing the screen and on every page switch, so no set stays open on a party that is
    // no longer shown.
    for (TKxDataSet* dados : {qEndCliFor, qContatoCliFor, qCliFor})
        dados->Close();
}

void TManPreCliente::closeEvent(QCloseEvent* event)
{
    // When PermiteFechar refuses, the event is ignored and the sets stay open with their edits.
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    FechaDados();
    TFormPadraoSql::closeEvent(event);
}

qint64 TManPreCliente::ChaveCliFor() const
{
    // Gives 0 for a closed set or an empty one not being inserted. The configuration button treats
    // any value of 0 or less as "not stored".
    if (!qCliFor->Active() || (qCliFor->IsEmpty() && qCliFor->State() != dsInsert))
        return 0;
    return qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->AsLargeInt();
}

void TManPreCliente::KxPagDadosShow()
{
    TFormPadraoSql::KxPagDadosShow();
    // The sets are the program's: another screen may have left them open on another party.
    for (TKxDataSet* dados : {m_dm->qFatPrecoCliente, m_dm->qFatVendedorPorCliente, m_dm->QryMsgPadrao})
        dados->Close();
    FechaDados();
    // With no valid pick (key 0 or negative), the party query is opened with -1 instead of the
    // chosen key.
    const qint64 chave = TFinRegistro::ChaveEscolhida(lkfPreCliente);
    qCliFor->SetParamByName(QStringLiteral("PK_CLIFOR"), chave > 0 ? chave : -1);
    qCliFor->Open();
    // The address and contact are opened only after the party.
    qEndCliFor->Open();
    qContatoCliFor->Open();
    AtualizaCaptionsFiltros();
    PageCliFor->setCurrentWidget(tsDadosAdicionais);
    HabilitaPaineis(false);
    // Records that this page opened the sets, so returning to the search knows to close them and
    // refresh.
    m_carregado = true;
}

void TManPreCliente::KxPagPesquisaShow()
{
    TFormPadraoSql::KxPagPesquisaShow();
    // Only after a load of the data page are the sets closed and the search refreshed, so edits
    // made there, such as a new name, appear in the list. Refreshing needs the search form to
    // exist.
    if (m_carregado) {
        FechaDados();
        m_carregado = false;
        if (lkfPreCliente->Form())
            lkfPreCliente->RefreshSearch();
    }
}

bool TManPreCliente::KxPageControlChanging()
{
    // Changing pages needs both the base's consent and PermiteSairEdicao's answer for the current
    // edit on the main navigator.
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManPreCliente::HabilitaPaineis(bool habilita)
{
    // False is used outside editing and after save, delete or cancel; true is used on new and
    // edit.
    PanelCliFor->setEnabled(habilita);
    tsDadosAdicionais->setEnabled(habilita);
    tsFiltros->setEnabled(habilita);
    // Buttons that work on the stored party are usable whatever its state.
    btnConfiguracoes->setEnabled(true);
}

void TManPreCliente::Foca(QWidget* controle)
{
    // Walks up the parents until it finds the tab page that holds the control and brings that tab
    // to the front. Header controls belong to no tab, so for them only the focus moves.
    for (QWidget* w = controle; w; w = w->parentWidget()) {
        const int indice = PageCliFor->indexOf(w);
        if (indice >= 0) {
            PageCliFor->setCurrentIndex(indice);
            break;
        }
    }
    controle->setFocus();
}

// --- fields

void TManPreCliente::CodigoSai()
{
    // Runs only on a new party, and an empty code passes. A code already present in ALLCLIFOR is
    // told, focus returns to the code, and the silent abort stops the exit.
    if (qCliFor->State() != dsInsert)
        return;
    TKxField* codigo = qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"));
    if (!codigo->IsNull()
        && RecordExistsByValues(TKxConnection::GetDefault(), QStringLiteral("ALLCLIFOR"), {QStringLiteral("PK_CLIFOR")},
                                {codigo->AsLargeInt()})) {
        Mensagem(QStringLiteral("Este código de cliente já existe."));
        ldbPK_CliFor->setFocus();
        throw EKxAbort();
    }
}

void TManPreCliente::CpfSai()
{
    if (!manprecliente::Editando(qCliFor))
        return;
    QString numero = manprecliente::Texto(qCliFor, "CPF");
    // Only '.', '/' and '-' are removed; spaces or other characters stay and count in the length.
    numero.remove(QLatin1Char('.')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
    if (numero.isEmpty())
        return;
    // Eleven characters is checked as type "F", and any other length as "J". For example,
    // "123.456.789-09" becomes 11 digits and gives "F", while "12.345.678/0001-90" becomes 14 and
    // gives "J".
    const QString tipo = numero.size() == 11 ? QStringLiteral("F") : QStringLiteral("J");
    // Only a warning: the number stays as typed.
    if (!ValidaCPFCNPJ(numero, tipo))
        Mensagem(QStringLiteral("CPF/CNPJ Inválido."));
}

void TManPreCliente::CopiaNome()
{
    if (!manprecliente::Editando(qCliFor))
        return;
    // Reads the text in the name edit, not the NAME field, and overwrites both the short name and
    // the contact name, even if they are already filled.
    const QString nome = ldbNome->text().trimmed();
    qCliFor->FieldByName(QStringLiteral("NOMERESUMIDO"))->SetAsString(nome);
    // The contact is put into edit first, with a row appended when the party has none, so its NOME
    // can be written.
    manprecliente::PoeEmEdicao(qContatoCliFor);
    qContatoCliFor->FieldByName(QStringLiteral("NOME"))->SetAsString(nome);
}

void TManPreCliente::MunicipioSai()
{
    if (!manprecliente::Editando(qEndCliFor))
        return;
    TKxField* municipio = qEndCliFor->FieldByName(QStringLiteral("FK_MUNICIPIO"));
    if (municipio->IsNull())
        return;
    // When no state is known for the municipality, the empty result leaves the state as it was.
    const QString uf = TPreClienteCadastro::UfDoMunicipio(municipio->AsLargeInt());
    if (!uf.isEmpty())
        qEndCliFor->FieldByName(QStringLiteral("FK_UF"))->SetAsString(uf);
}

void TManPreCliente::CepSai()
{
    if (!manprecliente::Editando(qEndCliFor))
        return;
    // Only digits are sent to the lookup, so "01310-100" becomes "01310100"; an empty result skips
    // the lookup.
    const QString cep = OnlyDigits(manprecliente::Texto(qEndCliFor, "CEP"));
    if (cep.isEmpty())
        return;
    try {
        TCepHandle consulta(cep);
        // The street and district are overwritten only when a street is found. The municipality is
        // overwritten only when it is not 0, and then its state is filled as well.
        if (!consulta.Logradouro().trimmed().isEmpty()) {
            qEndCliFor->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(consulta.Logradouro());
            qEndCliFor->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(consulta.Bairro());
            if (consulta.Municipio() != 0) {
                qEndCliFor->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsLargeInt(consulta.Municipio());
                MunicipioSai();
            }
        }
    } catch (const EKxError& erro) {
        // Without the local base the address is typed by hand.
        Mensagem(erro.Message());
    }
}

void TManPreCliente::ValidaDados(QWidget* sender)
{
    using manprecliente::Texto;
    // Nothing is required outside editing, so leaving fields while browsing is never refused.
    if (!manprecliente::Editando(qCliFor))
        return;
    // A field is checked as the user leaves it after typing; else on saving.
    if (sender != nullptr && KxSoPassou(sender))
        return;
    // A null sender runs every check, as on saving; otherwise a check runs only for its own
    // control. Because emBranco throws, the first failing check ends the validation.
    const auto roda = [sender](QWidget* dono) { return sender == nullptr || sender == dono; };
    const auto emBranco = [this](QWidget* controle, const QString& caption) {
        MensagemCampoEmBranco(caption);
        Foca(controle);
        throw EKxAbort();
    };
    if (roda(ldbNome) && Texto(qCliFor, "NOME").isEmpty())
        emBranco(ldbNome, QStringLiteral("Nome"));
    if (roda(ldbNomeResumido) && Texto(qCliFor, "NOMERESUMIDO").isEmpty())
        emBranco(ldbNomeResumido, QStringLiteral("Nome Reduzido"));
    if (roda(ldbContato) && Texto(qContatoCliFor, "NOME").isEmpty())
        emBranco(ldbContato, QStringLiteral("Contato"));
    // Address, municipality and state are all required or none is, and a municipality of "0"
    // counts as absent. For example, with only a street typed and no municipality or state, saving
    // stops at "Municipio".
    const QString municipio = Texto(qEndCliFor, "FK_MUNICIPIO");
    const bool temMunicipio = !municipio.isEmpty() && municipio != QLatin1String("0");
    const bool temEndereco = !Texto(qEndCliFor, "ENDERECO").isEmpty();
    const bool temEstado = !Texto(qEndCliFor, "FK_UF").isEmpty();
    if (roda(ldbEndereco) && !temEndereco && (temMunicipio || temEstado))
        emBranco(ldbEndereco, QStringLiteral("Endereço comercial"));
    if (roda(ldbMunicipio) && !temMunicipio && (temEndereco || temEstado))
        emBranco(ldbMunicipio, QStringLiteral("Municipio"));
    if (roda(ldbEstado) && !temEstado && (temEndereco || temMunicipio))
        emBranco(ldbEstado, QStringLiteral("Estado"));
}

void TManPreCliente::AtualizaCaptionsFiltros()
{
    const QStringList captions = TPreClienteCadastro::CaptionsFiltros();
    // Stops at the shorter list, so filters beyond the captions returned keep the "FiltroN" label
    // set on creation.
    for (int n = 1; n <= Filtros.size() && n <= captions.size(); ++n)
        Filtros.at(n - 1)->SetCaption(captions.at(n - 1));
}

void TManPreCliente::AbreFiltros(int tipo)
{
    const TScreenRegistry::TEntry* entry = TScreenRegistry::Find(QStringLiteral("TManFiltros"));
    TMsgStack* pilha = TFormPadraoGeral::PilhaMensagens ? TFormPadraoGeral::PilhaMensagens() : nullptr;
    // Without a registered filters screen or a message stack, the button silently does nothing.
    if (!entry || !pilha)
        return;
    // The kind is pushed as the only argument of the "ManFiltros" message before the screen is
    // created.
    pilha->Push(TMsgObject(), QStringLiteral("ManFiltros"), {QString::number(tipo)});
    // The unique_ptr deletes the screen when this method returns, after the modal run and
    // DestroyForm.
    std::unique_ptr<QWidget> tela(entry->Create(this));
    auto* padrao = qobject_cast<TFormPadraoGeral*>(tela.get());
    if (padrao) {
        // The filters' register answers to the rights of this screen.
        padrao->SetDireitos(Direitos());
        padrao->CreateForm();
    }
    // The screen is run modally only if it is a QDialog.
    if (auto* dialogo = qobject_cast<QDialog*>(tela.get()))
        KxExecModal(dialogo);
    if (padrao)
        padrao->DestroyForm();
}

// --- main navigator

bool TManPreCliente::Gravar()
{
    using manprecliente::Texto;
    // Runs on every save. The party key is copied again into each detail being edited, so a code
    // typed after the new rows were appended still reaches FK_CLIFOR. OPTANTESIMPLES is forced to
    // "0" each time.
    const QVariant chave = qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->Value();
    qCliFor->FieldByName(QStringLiteral("OPTANTESIMPLES"))->SetAsString(QStringLiteral("0"));
    for (TKxDataSet* detalhe : {qContatoCliFor, qEndCliFor}) {
        if (manprecliente::Editando(detalhe))
            detalhe->FieldByName(QStringLiteral("FK_CLIFOR"))->SetValue(chave);
    }
    try {
        // A validation abort turns into false, which the before-hook passes on as trap to stop the
        // save.
        ValidaDados(nullptr);
    } catch (const EKxAbort&) {
        return false;
    }
    // No empty address is stored: a row with nothing typed is dropped.
    const QString municipio = Texto(qEndCliFor, "FK_MUNICIPIO");
    // The address is cancelled only when it is in edit and the street, municipality (empty or "0")
    // and state are all blank. The contact is always saved along with the party.
    if (Texto(qEndCliFor, "ENDERECO").isEmpty() && (municipio.isEmpty() || municipio == QLatin1String("0"))
        && Texto(qEndCliFor, "FK_UF").isEmpty() && manprecliente::Editando(qEndCliFor))
        qEndCliFor->Cancel();
    return true;
}

void TManPreCliente::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    // The base hook runs first; when it leaves trap false, none of this screen's steps run.
    // Otherwise trap carries the result of the delete confirmation or of Gravar.
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        HabilitaPaineis(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        trap = Gravar();
        break;
    default:
        break;
    }
}

void TManPreCliente::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    // Runs after the operation, whether or not it succeeded; erroTrans tells which for save and
    // delete.
    switch (operation) {
    case kxNavNovo: {
        // A new party gets defaults: today's date at midnight, PRECLIENTE "1", type "J" and status
        // "A".
        qCliFor->FieldByName(QStringLiteral("DATACADASTRO"))->SetValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
        qCliFor->FieldByName(QStringLiteral("PRECLIENTE"))->SetAsString(QStringLiteral("1"));
        qCliFor->FieldByName(QStringLiteral("TIPOPESSOA"))->SetAsString(QStringLiteral("J"));
        qCliFor->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("A"));
        // The address and contact rows are appended with the key as it stands now. Gravar copies
        // it again at save time, in case the code is typed later.
        const QVariant chave = qCliFor->FieldByName(QStringLiteral("PK_CLIFOR"))->Value();
        qEndCliFor->Append();
        TPreClienteCadastro::MarcaEnderecoUnico(qEndCliFor);
        qEndCliFor->FieldByName(QStringLiteral("FK_CLIFOR"))->SetValue(chave);
        qContatoCliFor->Append();
        qContatoCliFor->FieldByName(QStringLiteral("FK_CLIFOR"))->SetValue(chave);
        // The code is editable only for a new party; editing an existing one locks it and starts
        // at the name.
        ldbPK_CliFor->setEnabled(true);
        ldbPK_CliFor->setFocus();
        break;
    }
    case kxNavEditar:
        // Editing appends an address or contact when the party has none. The address is marked as
        // the single address unless it already has the delivery mark.
        manprecliente::PoeEmEdicao(qContatoCliFor);
        manprecliente::PoeEmEdicao(qEndCliFor);
        if (!TPreClienteCadastro::EntregaMarcada(qEndCliFor))
            TPreClienteCadastro::MarcaEnderecoUnico(qEndCliFor);
        ldbPK_CliFor->setEnabled(false);
        ldbNome->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar: {
        // On failure only the error message is shown. The panels stay enabled, so the user can
        // correct and retry.
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            break;
        }
        // Commits on the party's connection, or on the default one when the set has none, only
        // when a transaction is open.
        TKxConnection* conexao = qCliFor->Connection() ? qCliFor->Connection() : TKxConnection::GetDefault();
        if (conexao->InTransaction())
            conexao->Commit();
        ldbPK_CliFor->setEnabled(true);
        HabilitaPaineis(false);
        break;
    }
    case kxNavCancelar:
        // Pending address and contact changes are dropped along with the party's.
        for (TKxDataSet* detalhe : {qContatoCliFor, qEndCliFor}) {
            if (manprecliente::Editando(detalhe))
                detalhe->Cancel();
        }
        ldbPK_CliFor->setEnabled(true);
        HabilitaPaineis(false);
        break;
    default:
        break;
    }
}
