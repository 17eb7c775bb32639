#pragma once

#include "business.h"

class TContagemEstoqueItem;

// A stock count of the place of a physical operation, in up to three rounds,
// and also a simple inventory of one place (mode ModoInventario, where no
// operation is asked for). Status: 1 pending, 2 to 4 the last round
// validated, 5 closed, 6 cancelled; a simple inventory uses 1 open, 2 released,
// 3 processed.
class TContagemEstoque : public TBusiness {
    Q_OBJECT
public:
    // Column positions (1-based, as every caller addresses them).
    enum TColumn : int {
        PK_ContagemEstoque = 1,
        DataGeracao,
        DataFechamento,
        Fk_Operfisica,
        Status,
        Obs,
        DESCRICAO,
        Fk_LocalEstq,
        Fk_Cooperador,
    };

    // The mode of the simple-inventory screens.
    static constexpr int ModoInventario = 999;

    Q_INVOKABLE explicit TContagemEstoque(QObject* owner = nullptr);
    ~TContagemEstoque() override;

    TContagemEstoqueItem* GetItens() const;

    int Modo() const { return m_modo; }
    void SetModo(int modo) { m_modo = modo; }

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    bool Validate() override;

private:
    int m_modo = 0;
};
