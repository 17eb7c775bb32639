#include "managenciabancaria.h"

#include "cephandle.h"
#include "dmbco.h"
#include "errormanagehandle.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace managencia {

bool Editando(const TKxDataSet* dataSet)
{
    return dataSet->Active() && (dataSet->State() == dsInsert || dataSet->State() == dsEdit);
}

void Maiusculas(TKxDataSet* dataSet, const char* campo)
{
    TKxField* field = dataSet->FieldByName(QString::fromLatin1(campo));
    const QString valor = field->AsString().toUpper();
    if (!field->IsNull() && field->AsString() != valor)
        field->SetAsString(valor);
}

TKxConnection* Conexao(TKxDataSet* dataSet)
{
    return dataSet->Connection() ? dataSet->Connection() : TKxConnection::GetDefault();
}

}  // namespace managencia

TManAgenciaBancaria::TManAgenciaBancaria(QWidget* parent)
    : TFormPadraoSql(parent)
{
    using namespace managencia;
    setObjectName(QStringLiteral("ManAgenciaBancaria"));
    SetCaption(QStringLiteral("Agências Bancárias"));
    qAgenciaBancaria = DmBco()->qAgenciaBancaria;

    LookUpForm1 = new TLookUpForm(KxPagPesquisa);
    LookUpForm1->setObjectName(QStringLiteral("LookUpForm1"));
    LookUpForm1->SetSQL({QStringLiteral("SELECT A.PK_AGENCIABANCARIA, A.NUMEROAGENCIA, A.NOME AS NOMEAGENCIA, "
                                        "B.PK_BANCOS AS CODIGO, B.NOMECOMPLETO AS NOMEBANCO "
                                        "FROM ALLAGENCIABANCARIA A JOIN ALLBANCOS B ON B.PK_BANCOS = A.FK_BANCO")});
    LookUpForm1->VisibleColumns = QStringLiteral("NUMEROAGENCIA,NOMEAGENCIA,CODIGO,NOMEBANCO");
    LookUpForm1->TitulosColunas = QStringLiteral(
        "NUMEROAGENCIA\"Agência\",NOMEAGENCIA\"Nome Agência\",CODIGO\"Código\",NOMEBANCO\"Nome Banco\"");
    LookUpForm1->ReturnFromField = QStringLiteral("PK_AGENCIABANCARIA");
    LookUpForm1->AgregateForm = true;
    LookUpForm1->AutoExec = false;
    LookUpForm1->ShowButtons = false;
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagPesquisa))
        layout->addWidget(LookUpForm1);

    TKxDataSource* ds = DmBco()->DsAgenciaBancaria;
    grpDados = new QGroupBox(QStringLiteral("Dados"), KxPagDados);
    grpDados->setObjectName(QStringLiteral("grpDados"));
    auto* grid = new QGridLayout(grpDados);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(12, 28, 12, 12);
    auto edit = [this, ds](const char* name, const QString& caption, const QString& field) {
        auto* e = new TLabelDBEdit(grpDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    auto busca = [this, ds](const char* name, const QString& caption, const QString& table, const QString& key,
                            const QString& search, const QString& field) {
        auto* e = new TKxLocateCode(grpDados);
        e->setObjectName(QString::fromLatin1(name));
        e->SetCaption(caption);
        e->LocateTable = table;
        e->SetLocateKeyField(key);
        e->SetLocateSearchFields(search);
        e->SetDataSource(ds);
        e->SetDataField(field);
        return e;
    };
    DbBanco = busca("DbBanco", QStringLiteral("Banco"), QStringLiteral("AllBancos"), QStringLiteral("Pk_Bancos"),
                    QStringLiteral("NomeCompleto"), QStringLiteral("FK_BANCO"));
    DbNumeroAgencia = edit("DbNumeroAgencia", QStringLiteral("Agência"), QStringLiteral("NUMEROAGENCIA"));
    DbNumeroAgencia->SetValidMessage(QStringLiteral("O campo 'Número da Agência' deve ser preenchido!"));
    DbDigito = edit("DbDigito", QStringLiteral("Dígito"), QStringLiteral("DIGITO"));
    DbNome = edit("DbNome", QStringLiteral("Nome"), QStringLiteral("NOME"));
    DbEndereco = edit("DbEndereco", QStringLiteral("Endereço"), QStringLiteral("ENDERECO"));
    DbNumero = edit("DbNumero", QStringLiteral("Numero"), QStringLiteral("NUMERO"));
    DbComplemento = edit("DbComplemento", QStringLiteral("Complemento"), QStringLiteral("COMPLEMENTO"));
    DbBairro = edit("DbBairro", QStringLiteral("Bairro"), QStringLiteral("BAIRRO"));
    DbCep = edit("DbCep", QStringLiteral("Cep"), QStringLiteral("CEP"));
    DbCep->SetMascara(QStringLiteral("99999-999;0; "));
    DbFone = edit("DbFone", QStringLiteral("Fone"), QStringLiteral("FONE"));
    DbFone->SetMascara(QStringLiteral("(9999)9999-9999;0; "));
    DbFax = edit("DbFax", QStringLiteral("Fax"), QStringLiteral("FAX"));
    DbFax->SetMascara(QStringLiteral("(9999)9999-9999;0; "));
    lDbRamal = edit("lDbRamal", QStringLiteral("Ramal"), QStringLiteral("RAMAL"));
    lDbRamal->setMaxLength(4);
    DbContato = edit("DbContato", QStringLiteral("Contato"), QStringLiteral("CONTATO"));
    ldbMunicipio = busca("ldbMunicipio", QStringLiteral("Município"), QStringLiteral("AllMunicipio"),
                         QStringLiteral("Pk_Municipio"), QStringLiteral("Municipio"), QStringLiteral("FK_MUNICIPIO"));
    ldbMunicipio->LocateListFields = QStringLiteral("FK_UF");
    ldbMunicipio->LocateColumnGrid = QStringLiteral("fk_Uf as Estado");
    DbEstado = busca("DbEstado", QStringLiteral("Estado"), QStringLiteral("AllUF"), QStringLiteral("Pk_UF"),
                     QStringLiteral("Estado"), QStringLiteral("FK_UF"));

    DbBanco->OnExit = [this](QWidget* sender) {
        if (Editando(qAgenciaBancaria))
            ValidaDados(sender);
    };
    DbEstado->OnExit = DbBanco->OnExit;
    DbCep->OnExit = [this](QWidget*) {
        if (Editando(qAgenciaBancaria))
            DbCepExit();
    };
    ldbMunicipio->OnExit = [this](QWidget*) {
        if (Editando(qAgenciaBancaria))
            ldbMunicipioExit();
    };

    grid->addWidget(DbBanco, 0, 0, 1, 2);
    grid->addWidget(DbNumeroAgencia, 0, 2);
    grid->addWidget(DbDigito, 0, 3);
    grid->addWidget(DbNome, 1, 0, 1, 4);
    grid->addWidget(DbCep, 2, 0);
    grid->addWidget(DbEndereco, 2, 1, 1, 2);
    grid->addWidget(DbNumero, 2, 3);
    grid->addWidget(DbComplemento, 3, 0, 1, 2);
    grid->addWidget(DbBairro, 3, 2, 1, 2);
    grid->addWidget(ldbMunicipio, 4, 0, 1, 2);
    grid->addWidget(DbEstado, 4, 2, 1, 2);
    grid->addWidget(DbFone, 5, 0);
    grid->addWidget(DbFax, 5, 1);
    grid->addWidget(lDbRamal, 5, 2);
    grid->addWidget(DbContato, 5, 3);
    grid->setRowStretch(6, 1);
    if (QVBoxLayout* layout = KxLayoutDaPagina(KxPagDados))
        layout->addWidget(grpDados);
}

TManAgenciaBancaria::~TManAgenciaBancaria() = default;

void TManAgenciaBancaria::FormCreate()
{
    TFormPadraoSql::FormCreate();
    ToolNavigator1->SetKxDataSet(qAgenciaBancaria);
    KxPageControl->setCurrentWidget(KxPagPesquisa);
    grpDados->setEnabled(false);
}

void TManAgenciaBancaria::FormActivate()
{
    TFormPadraoSql::FormActivate();
    if (!m_pesquisaCriada) {
        m_pesquisaCriada = true;
        KxProtege([&] {
            LookUpForm1->Execute();
        });
    }
}

void TManAgenciaBancaria::closeEvent(QCloseEvent* event)
{
    if (!PermiteFechar()) {
        event->ignore();
        return;
    }
    qAgenciaBancaria->Close();
    TFormPadraoSql::closeEvent(event);
}

QString TManAgenciaBancaria::ChaveEscolhida() const
{
    const QString key = LookUpForm1->GetFieldValue(QStringLiteral("PK_AGENCIABANCARIA")).trimmed();
    return key.isEmpty() ? QStringLiteral("-1") : key;
}

void TManAgenciaBancaria::KxPageControlChange()
{
    TFormPadraoSql::KxPageControlChange();
    qAgenciaBancaria->Close();
    if (KxPageControl->currentWidget() == KxPagDados) {
        qAgenciaBancaria->SetParamByName(QStringLiteral("PK_AGENCIABANCARIA"), ChaveEscolhida().toInt());
        qAgenciaBancaria->Open();
        grpDados->setEnabled(false);
        DbBanco->setEnabled(true);
    }
}

bool TManAgenciaBancaria::KxPageControlChanging()
{
    return TFormPadraoSql::KxPageControlChanging() && PermiteSairEdicao(KxPageControl, ToolNavigator1);
}

void TManAgenciaBancaria::ValidaDados(QWidget* campo)
{
    CheckRequiredControls({DbBanco, DbNumeroAgencia, ldbMunicipio, DbEstado}, campo);
}

void TManAgenciaBancaria::DbCepExit()
{
    // The look-up tells the user itself when the code is not found.
    const TCepHandle cep(qAgenciaBancaria->FieldByName(QStringLiteral("CEP"))->AsString().trimmed(),
                         managencia::Conexao(qAgenciaBancaria));
    if (!cep.Logradouro().trimmed().isEmpty()) {
        qAgenciaBancaria->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(cep.Logradouro());
        qAgenciaBancaria->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(cep.Bairro());
    }
    qAgenciaBancaria->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsInteger(int(cep.Municipio()));
    ldbMunicipio->Localiza();
    ldbMunicipioExit();
}

void TManAgenciaBancaria::ldbMunicipioExit()
{
    TKxField* uf = qAgenciaBancaria->FieldByName(QStringLiteral("FK_UF"));
    if (ldbMunicipio->Localiza() && ldbMunicipio->Encontrado()) {
        uf->SetValue(ldbMunicipio->FieldByName(QStringLiteral("FK_UF"))->Value());
    } else {
        uf->Clear();
    }
    DbEstado->Localiza();
}

void TManAgenciaBancaria::ToolNavigator1BeforeManagerRec(int operation, bool& trap)
{
    using namespace managencia;
    TFormPadraoSql::ToolNavigator1BeforeManagerRec(operation, trap);
    if (!trap)
        return;
    switch (operation) {
    case kxNavNovo:
    case kxNavEditar:
        grpDados->setEnabled(true);
        break;
    case kxNavDeletar:
        trap = ConfirmaExclusao();
        break;
    case kxNavGravar:
        ValidaDados();
        for (const char* campo : {"NUMEROAGENCIA", "DIGITO", "NOME", "CONTATO"})
            Maiusculas(qAgenciaBancaria, campo);
        break;
    default:
        break;
    }
}

void TManAgenciaBancaria::ToolNavigator1AfterManagerRec(int operation, bool erroTrans)
{
    using namespace managencia;
    TFormPadraoSql::ToolNavigator1AfterManagerRec(operation, erroTrans);
    switch (operation) {
    case kxNavNovo:
        DbBanco->setEnabled(true);
        DbBanco->setFocus();
        break;
    case kxNavEditar:
        // A branch never moves to another bank.
        DbBanco->setEnabled(false);
        DbNumeroAgencia->setFocus();
        break;
    case kxNavDeletar:
    case kxNavGravar:
        if (erroTrans) {
            if (operation == kxNavGravar)
                MensagemErroGravar();
            else
                MensagemErroExcluir();
            break;
        }
        if (Conexao(qAgenciaBancaria)->InTransaction())
            Conexao(qAgenciaBancaria)->Commit();
        grpDados->setEnabled(false);
        DbBanco->setEnabled(true);
        break;
    case kxNavCancelar:
        grpDados->setEnabled(false);
        DbBanco->setEnabled(true);
        break;
    default:
        break;
    }
}
