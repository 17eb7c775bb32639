#include "mancliforcontato.h"

#include "manclifor.h"
#include "mancliforcontroles.h"

#include "getcepwshandle.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

TFraCliForContato::TFraCliForContato(TManCliFor* form, QWidget* parent)
    : QWidget(parent), m_form(form)
{
    using namespace mancliforcontroles;
    setObjectName(QStringLiteral("fraCliForContato"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    tnContatos = new TToolNavigator(this);
    tnContatos->setObjectName(QStringLiteral("tnContatos"));
    tnContatos->SetKxDataSet(form->qContatoCliFor);
    tnContatos->SetDataSetDBMestre(form->qCliFor);
    tnContatos->OnBeforeManagerRec = [this](int operation, bool& trap) { tnContatosBeforeManagerRec(operation, trap); };
    tnContatos->OnAfterManagerRec = [this](int operation, bool erroTrans) { tnContatosAfterManagerRec(operation, erroTrans); };
    auto* topo = new QHBoxLayout;
    topo->addWidget(tnContatos, 1);
    topo->addWidget(new QLabel(QStringLiteral("Localizar "), this));
    edtLocalizar = new QLineEdit(this);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    topo->addWidget(edtLocalizar);
    layout->addLayout(topo);
    connect(edtLocalizar, &QLineEdit::textChanged, this, [this](const QString& texto) { Localiza(texto); });

    auto* ds = new TKxDataSource(this);
    ds->SetDataSet(form->qContatoCliFor);
    grdContatos = new TKxDbGrid(this);
    grdContatos->setObjectName(QStringLiteral("grdContatos"));
    grdContatos->SetDataSource(ds);
    const auto coluna = &TKxDbGridColumn::SomenteLeitura;
    grdContatos->Columns() = {coluna(QStringLiteral("PADRAO"), QStringLiteral("Padrão"), 50),
                              coluna(QStringLiteral("NOME"), QStringLiteral("Nome "), 200),
                              coluna(QStringLiteral("DEPTO"), QStringLiteral("Depto "), 100),
                              coluna(QStringLiteral("FK_TIPOCONTATO"), QStringLiteral("Tipo de Contato"), 100),
                              coluna(QStringLiteral("FONE"), QStringLiteral("Fone "), 110),
                              coluna(QStringLiteral("FAX"), QStringLiteral("Fax "), 110),
                              coluna(QStringLiteral("RAMAL"), QStringLiteral("Ramal "), 50),
                              coluna(QStringLiteral("CELULAR"), QStringLiteral("Celular"), 110),
                              coluna(QStringLiteral("EMAIL"), QStringLiteral("E-Mail"), 180)};
    grdContatos->ColumnsChanged();
    grdContatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdContatos->OnBeforeMask = [](TKxField* field, QColor&, QString& text, bool, const TKxDbGridColumn&) {
        if (field && field->FieldName().compare(QLatin1String("PADRAO"), Qt::CaseInsensitive) == 0)
            text = SimNao(field->AsString(), QStringLiteral("Não"));
    };
    layout->addWidget(grdContatos, 1);
    CriaCampos();
    layout->addWidget(gbDados);
    gbDados->setEnabled(false);
}

TFraCliForContato::~TFraCliForContato()
{
    tnContatos->OnBeforeManagerRec = nullptr;
    tnContatos->OnAfterManagerRec = nullptr;
}

void TFraCliForContato::CriaCampos()
{
    using namespace mancliforcontroles;
    TKxDataSource* ds = grdContatos->DataSource();
    gbDados = Painel(this, "gbDadosContato");
    gbDados->setMinimumHeight(5 * kLinha + 8);
    int y = 0;
    ldbNome = Edit(gbDados, "ldbNomeContato", QStringLiteral("Nome"), ds, QStringLiteral("NOME"), 8, y, 260);
    ldbFone = Edit(gbDados, "ldbFoneContato", QStringLiteral("Fone"), ds, QStringLiteral("FONE"), 276, y, 120);
    ldbFone->SetMascara(QStringLiteral("(99) 9999-9999999;0; "));
    ldbRamal = Edit(gbDados, "ldbRamal", QStringLiteral("Ramal"), ds, QStringLiteral("RAMAL"), 404, y, 60);
    ldbCelular = Edit(gbDados, "ldbCelular", QStringLiteral("Celular"), ds, QStringLiteral("CELULAR"), 472, y, 120);
    ldbPadrao = Check(gbDados, "ldbPadrao", QStringLiteral("Contato padrão"), ds, QStringLiteral("PADRAO"), 600, y, 130);
    y += kLinha;
    ldbEmail = Edit(gbDados, "ldbEmailContato", QStringLiteral("Email"), ds, QStringLiteral("EMAIL"), 8, y, 260);
    ldbFax = Edit(gbDados, "ldbFax", QStringLiteral("Fax"), ds, QStringLiteral("FAX"), 276, y, 120);
    ldbFax->SetMascara(QStringLiteral("(99) 9999-9999;0; "));
    ldbDataNascimento = Edit(gbDados, "ldbDataNascimento", QStringLiteral("Data Nascimento"), ds, QStringLiteral("DATAANIVERSARIO"), 404, y, 100);
    ldbRG = Edit(gbDados, "ldbRGContato", QStringLiteral("RG"), ds, QStringLiteral("RG"), 512, y, 110);
    ldbAtivo = Check(gbDados, "ldbAtivo", QStringLiteral("Ativo"), ds, QStringLiteral("ATIVO"), 630, y, 80);
    y += kLinha;
    ldbIndicacao = Edit(gbDados, "ldbIndicacao", QStringLiteral("Indicação/Forma de Contato"), ds, QStringLiteral("INDICACAO"), 8, y, 260);
    ldbIM = Edit(gbDados, "ldbIM", QStringLiteral("Instant Messenger"), ds, QStringLiteral("IM"), 276, y, 180);
    ldbTipoContato = Locate(gbDados, "ldbTipoContato", QStringLiteral("Tipo de Contato"), ds, QStringLiteral("FK_TIPOCONTATO"),
                            QStringLiteral("TIPOCONTATO"), QStringLiteral("PK_TIPOCONTATO"), QStringLiteral("DESCRICAO"), 464, y, 150);
    ldbDepartamento = Locate(gbDados, "ldbDepartamento", QStringLiteral("Departamento"), ds, QStringLiteral("FK_DPTO"),
                             QStringLiteral("DEPARTCONTATO"), QStringLiteral("PK_DEPARTAMENTO"), QStringLiteral("DESCRICAO"), 622, y, 150);
    y += kLinha;
    ldbCEP = Edit(gbDados, "ldbCEPContato", QStringLiteral("CEP"), ds, QStringLiteral("CEP"), 8, y, 90);
    ldbCEP->SetMascara(QStringLiteral("99999-999;0; "));
    ldbEnder = Edit(gbDados, "ldbEnder", QStringLiteral("Endereço"), ds, QStringLiteral("ENDER"), 106, y, 280);
    ldbNum = Edit(gbDados, "ldbNum", QStringLiteral("Número"), ds, QStringLiteral("NUM"), 394, y, 70);
    ldbComplemento = Edit(gbDados, "ldbComplementoContato", QStringLiteral("Complemento"), ds, QStringLiteral("COMPLEMENTO"), 472, y, 160);
    y += kLinha;
    ldbBairro = Edit(gbDados, "ldbBairroContato", QStringLiteral("&Bairro"), ds, QStringLiteral("BAIRRO"), 8, y, 200);
    ldbMunicipio = Locate(gbDados, "ldbMunicipioContato", QStringLiteral("Município"), ds, QStringLiteral("FK_MUNICIPIO"),
                          QStringLiteral("ALLMUNICIPIO"), QStringLiteral("PK_MUNICIPIO"), QStringLiteral("MUNICIPIO"), 216, y, 200);
    ldbEstado = Locate(gbDados, "ldbEstadoContato", QStringLiteral("Estado"), ds, QStringLiteral("FK_UF"), QStringLiteral("ALLUF"),
                       QStringLiteral("PK_UF"), QStringLiteral("ESTADO"), 424, y, 80);
    ldbPais = Locate(gbDados, "ldbPaisContato", QStringLiteral("País"), ds, QStringLiteral("FK_PAIS"), QStringLiteral("ALLPAIS"),
                     QStringLiteral("PK_PAIS"), QStringLiteral("NOMEPAIS"), 512, y, 160);

    ldbCEP->OnExit = [this](QWidget*) { ConsultaCep(); };
    ldbMunicipio->OnExit = [this](QWidget*) { MunicipioEscolhido(); };
    ldbCelular->OnEnter = [this](QWidget*) { ldbCelular->SetMascara(QStringLiteral("(99)999999999;0;")); };
    ldbCelular->OnExit = [this](QWidget*) {
        // Eight digits after the area code are a landline-style number.
        const QString numero = ldbCelular->MaskedText().trimmed().mid(2);
        ldbCelular->SetMascara(numero.size() == 8 ? QStringLiteral("(99)9999-9999;0;") : QStringLiteral("(99)99999-9999;0;"));
    };
}

void TFraCliForContato::Localiza(const QString& texto)
{
    TKxDataSet* q = m_form->qContatoCliFor;
    const QString procurado = texto.trimmed();
    if (procurado.isEmpty() || !q->Active() || mancliforcontroles::Editando(q))
        return;
    const int nome = q->FieldByName(QStringLiteral("NOME"))->Index();
    for (int linha = 0; linha < q->RecordCount(); ++linha) {
        if (q->ValueAt(linha, nome).toString().startsWith(procurado, Qt::CaseInsensitive)) {
            q->GotoBookmark(q->BookmarkAt(linha));
            return;
        }
    }
}

void TFraCliForContato::MunicipioEscolhido()
{
    TKxDataSet* q = m_form->qContatoCliFor;
    if (!mancliforcontroles::Editando(q))
        return;
    TKxField* municipio = q->FieldByName(QStringLiteral("FK_MUNICIPIO"));
    if (municipio->IsNull() || municipio->AsInteger() == 0)
        return;
    std::unique_ptr<TKxDataSet> linha(TKxDataSet::CreateQuery(QStringLiteral("SELECT FK_UF FROM ALLMUNICIPIO WHERE PK_MUNICIPIO = :PK")));
    linha->SetConnection(q->Connection());
    linha->SetParamByName(QStringLiteral("PK"), municipio->AsInteger());
    linha->Open();
    if (!linha->IsEmpty())
        q->FieldByName(QStringLiteral("FK_UF"))->SetValue(linha->Fields(0)->Value());
}

void TFraCliForContato::ConsultaCep()
{
    TKxDataSet* q = m_form->qContatoCliFor;
    // The fields are written only while the contact is being edited.
    if (!mancliforcontroles::Editando(q) || !m_form->UtilizaCepOnLine())
        return;
    const QString cep = q->FieldByName(QStringLiteral("CEP"))->AsString().trimmed();
    if (cep.isEmpty())
        return;
    TGetCepWsHandle consulta(q->Connection());
    if (!TManCliFor::CaConsultas.isEmpty())
        consulta.SetCaFile(TManCliFor::CaConsultas);
    consulta.Consulta(cep);
    if (!consulta.Logradouro().trimmed().isEmpty() && q->FieldByName(QStringLiteral("ENDER"))->AsString().trimmed().isEmpty()) {
        q->FieldByName(QStringLiteral("ENDER"))->SetAsString(consulta.Logradouro().trimmed().toUpper());
        q->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(consulta.Bairro().trimmed().toUpper());
        if (consulta.Bairro().trimmed().isEmpty())
            Mensagem(QStringLiteral("O campo Bairro não pode estar em branco!"), 0);
    }
    if (consulta.Municipio() != 0)
        q->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsLargeInt(consulta.Municipio());
    MunicipioEscolhido();
    q->FieldByName(QStringLiteral("FK_PAIS"))->SetAsInteger(1058);
}

void TFraCliForContato::tnContatosBeforeManagerRec(int operation, bool& trap)
{
    TKxDataSet* q = m_form->qContatoCliFor;
    // A screen opened only to add contacts may do nothing else with them.
    const QString direitos = m_form->DireitosContatos();
    if (!direitos.isEmpty() && operation >= kxNavNovo && operation <= kxNavDeletar
        && direitos.mid(operation - 1, 1) != QLatin1String("1")) {
        trap = false;
        return;
    }
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        gbDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        if (q->FieldByName(QStringLiteral("NOME"))->AsString().trimmed().isEmpty()) {
            MensagemCampoEmBranco(ldbNome->Caption());
            m_form->Foca(ldbNome);
            trap = false;
        }
        break;
    default:
        break;
    }
}

void TFraCliForContato::tnContatosAfterManagerRec(int operation, bool)
{
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        gbDados->setEnabled(true);
        ldbNome->setFocus();
        break;
    case kxNavGravar:
    case kxNavCancelar:
        gbDados->setEnabled(mancliforcontroles::Editando(m_form->qContatoCliFor));
        break;
    default:
        break;
    }
}
