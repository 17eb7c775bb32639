#pragma once

#include "frapadraobusiness.h"

class TKxDBEdit;

// The machines of an import configuration: serial, fiscal code, first map
// number and number in the shop. A serial names one machine only.
class TfraECFListaItem final : public TfraPadraoBusiness {
    Q_OBJECT
public:
    explicit TfraECFListaItem(QWidget* owner = nullptr);
    ~TfraECFListaItem() override;

    TKxDBEdit* codmfd;
    TKxDBEdit* codfiscalmfd;
    TKxDBEdit* numeroprimeiromapa;
    TKxDBEdit* numeroMaquina;

    void ToolNavigatorBeforeManagerRec(int operation, bool& trap) override;
    void ToolNavigatorAfterManagerRec(int operation, bool erroTrans) override;

private:
    void dsStateChange();
};
