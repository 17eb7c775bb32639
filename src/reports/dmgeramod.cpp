/*
 * Owns the queries of the print-model register: models and their fields, printer layouts with
 * their field, duplicate and CF sets, masks and systems. Detail queries take qModelo or qModeloImp
 * as master and share its :PK_MODELO or :PK_MODELOIMP parameter. Every dataset is a child of this
 * object, which is how SetConnection reaches each of them.
 */
#include "dmgeramod.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"

namespace {

TKxDataSet* Query(QObject* owner, const char* sql, TKxDataSet* master = nullptr)
{
    auto* dataSet = new TKxDataSet(owner);
    dataSet->SetCommandUpperCase(true);
    dataSet->SetCommandText(QString::fromLatin1(sql));
    if (master)
        dataSet->SetMasterTable(master);
    return dataSet;
}

} // namespace

TDmGeraMod::TDmGeraMod(QObject* owner)
    : QObject(owner)
{
    // Selects the model only when it is linked both to the system :SISTEMA and to the type
    // :TIPOMODELO; otherwise it opens empty.
    qModelo = Query(this, "SELECT A.* FROM MODMODELO A, MODMODELOSISTEMAS B, MODMODELORELTIPO C WHERE B.FK_SISTEMAS = "
                          ":SISTEMA AND C.FK_MODELOTIPO = :TIPOMODELO AND A.PK_MODELO = :PK_MODELO AND A.PK_MODELO = "
                          "B.FK_MODELO AND A.PK_MODELO = C.FK_MODELO");
    qModeloCampo = Query(this, "SELECT * FROM MODMODELOCAMPO WHERE FK_MODELO = :PK_MODELO", qModelo);
    qModeloTipo = Query(this, "SELECT * FROM MODMODELOTIPO");
    qModeloImp = Query(this, "SELECT * FROM MODMODELOIMP WHERE PK_MODELOIMP = :PK_MODELOIMP");
    qModeloImpCampo = Query(this, "SELECT * FROM MODMODELOIMPCAMPO WHERE FK_MODELOIMP = :PK_MODELOIMP ORDER BY "
                                  "LINHA,COLUNA",
                            qModeloImp);
    qModeloMascara = Query(this, "SELECT * FROM MODMODELOMASCARA");
    // Fields of every model of the type :MODELOTIPO, ordered by model and then by field name, with
    // no tie to qModelo.
    qSelModCampo = Query(this, "SELECT * FROM MODMODELOCAMPO WHERE FK_MODELO IN (SELECT A.PK_MODELO FROM MODMODELO A "
                               "JOIN MODMODELORELTIPO B ON (A.PK_MODELO = B.FK_MODELO) WHERE B.FK_MODELOTIPO = "
                               ":MODELOTIPO) ORDER BY FK_MODELO, NOMECAMPO");
    // Only printer layouts of model type 1; qSelModeloDup narrows them further to MODELODUP = 1.
    qSelModeloImp = Query(this, "SELECT PK_MODELOIMP, DESCRICAO FROM MODMODELOIMP WHERE FK_MODELOTIPO = 1");
    qModeloSistemas = Query(this, "SELECT * FROM MODMODELOSISTEMAS WHERE FK_MODELO = :PK_MODELO", qModelo);
    qModeloRelTipo = Query(this, "SELECT * FROM MODMODELORELTIPO WHERE FK_MODELO = :PK_MODELO", qModelo);
    qSistemas = Query(this, "SELECT * FROM ALLSISTEMAS");
    // The same table is split by TIPOCAMPO 1 and 2 into two queries, each in SEQUENCIA order.
    qModImpCpoDupPag = Query(this, "SELECT * FROM MODMODELOIMPCAMPODUP WHERE FK_MODELOIMP = :PK_MODELOIMP AND "
                                   "TIPOCAMPO = 1 ORDER BY SEQUENCIA",
                             qModeloImp);
    qModImpCpoDupRec = Query(this, "SELECT * FROM MODMODELOIMPCAMPODUP WHERE FK_MODELOIMP = :PK_MODELOIMP AND "
                                   "TIPOCAMPO = 2 ORDER BY SEQUENCIA",
                             qModeloImp);
    qModImpCpoCf = Query(this, "SELECT * FROM MODMODELOIMPCAMPOCF WHERE FK_MODELOIMP = :PK_MODELOIMP", qModeloImp);
    qSelModeloDup = Query(this, "SELECT PK_MODELOIMP, DESCRICAO FROM MODMODELOIMP WHERE FK_MODELOTIPO = 1 AND "
                                "MODELODUP = 1");
    // A new field belongs to the model shown and takes the next key.
    qModeloCampo->AfterInsert = [this](TKxClientDataSet* ds) {
        ds->FieldByName(QStringLiteral("FK_MODELO"))->SetValue(qModelo->FieldByName(QStringLiteral("PK_MODELO"))->Value());
        // The dataset's own connection when it has one, else the default, so the key comes from
        // the connection the fields are read on.
        TKxConnection* connection =
            qModeloCampo->Connection() ? qModeloCampo->Connection() : TKxConnection::GetDefault();
        ds->FieldByName(QStringLiteral("PK_MODELOCAMPO"))->SetAsLargeInt(connection->GenId(QStringLiteral("MODMODELOCAMPO"), 1));
    };
}

TDmGeraMod::~TDmGeraMod() = default;

void TDmGeraMod::SetConnection(TKxConnection* connection)
{
    // Each child dataset is closed before it switches, so none stays open on the old connection;
    // none is reopened here.
    for (TKxDataSet* dataSet : findChildren<TKxDataSet*>()) {
        dataSet->Close();
        dataSet->SetConnection(connection);
    }
}
