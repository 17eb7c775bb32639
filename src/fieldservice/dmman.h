#pragma once

#include <QString>

class QObject;
class TKxClientDataSet;
class TKxDataSet;

// The statements of the equipment and field-service area and the defaults of
// their new rows: one per program. Every screen asks it for data sets of its
// own, so that two open screens never move or edit each other's current row.
class TdmMan final {
public:
    enum class TConsulta {
        qManEquipamento,
        qEquipamentoItemPrev,
        qSituacaoEquipamento,
        qManTecnico,
        qManTecnicoEquipamento,
        qManOS,
        qManOSItem,
        qManOSItemPrev,
        qManOSAtend,
        qManOSAtendInterrupMot,
        qManSaidaEquipamento,
        qManEntradaEquipamento,
        qAllQuestionario,
        qAllPergunta,
        qAllRespostaOpcao,
        qLocalServicoConfContrato,
    };

    static QString Nome(TConsulta consulta);
    static QString Sql(TConsulta consulta);
    // Whether new rows take their key from the table's generator.
    static bool GeraChave(TConsulta consulta);

    // A new, closed data set of the statement on the default connection,
    // owned by `owner`, with the defaults of a new row; with a master, a
    // detail of it. A screen that sets AfterInsert or BeforeOpen itself keeps
    // the function it finds there and calls it first.
    TKxDataSet* Cria(TConsulta consulta, QObject* owner, TKxDataSet* master = nullptr) const;
    // The defaults of a new row of that statement. Where the table has a
    // column default, the new row takes it here too: a row written without
    // the column would differ from the row in hand, and deleting it later
    // from the same data set would be refused as changed by another user.
    static void PreencheNovaLinha(TConsulta consulta, TKxClientDataSet* dataSet);
};

// The program's one data module of the area, made on first use.
TdmMan* DmMan();
