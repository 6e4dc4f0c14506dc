// Sign-in through the start window against the real server.
#include "clienttestenv.h"

#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/startfrm.h"

#include <gtest/gtest.h>

TEST(SignIn, DemoUserFillsTheMainWindowAndTheConnections)
{
    ClientTestEnv &env = ClientTestEnv::instance();
    EXPECT_EQ(mainFrm->u_order_id, ClientTestEnv::demoUserCode());
    EXPECT_FALSE(mainFrm->u_name.isEmpty());
    EXPECT_FALSE(mainFrm->u_tel.isEmpty());
    EXPECT_EQ(DmServer->SQLConnection.userCode(), ClientTestEnv::demoUserCode());
    EXPECT_EQ(DmServer->SQLConnection1.userCode(), ClientTestEnv::demoUserCode());
    EXPECT_EQ(DmServer->SQLConnection2.userCode(), ClientTestEnv::demoUserCode());
    EXPECT_TRUE(DmServer->companyCTbl.Active());
    EXPECT_EQ(DmServer->companyCTbl.FieldCount(), 19);
    EXPECT_GT(DmServer->companyCTbl.RecordCount(), 0);
    EXPECT_NE(startFrm->interntetTime, 0.0);
    EXPECT_EQ(mainFrm->files_path, env.dataFolder());
}
